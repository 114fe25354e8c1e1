// The sticky-card template: type filter, defaults, the caption rule,
// double-clicks and sliders.
#include "ipm_fixture.h"

#include "modules/ipm/ipm_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

using StickyCards = IpmTest;

// Chooses the card types by text ("" for none), one after the other as a
// person would, and reads a count off every card.
void choose(const std::array<QComboBox*, 3>& boxes, const std::array<const char*, 3>& types) {
    // findText returns -1 for a text the list does not hold, and index -1 leaves the box without a
    // choice. Each type is set before the next card is touched, so the rule against duplicates
    // acts after every step.
    for (int card = 0; card < 3; ++card) {
        boxes[card]->setCurrentIndex(boxes[card]->findText(QString::fromLatin1(types[card])));
        // The count is found through the combo box's parent, so each card needs a container of its
        // own with its spin box inside. The cards get 0, 1 and 2, all real counts, so only the
        // types decide what the caption counts.
        boxes[card]->parentWidget()->findChild<QSpinBox*>()->setValue(card);
    }
}

// One row of the caption test: the types chosen, the types left once duplicates are cleared, and
// the button's caption after that.
struct CaptionCase {
    std::array<const char*, 3> chosen;
    std::array<const char*, 3> kept;
    const char* caption;
};

// Runs every case on one open screen. In the fourth, Aphids, Whitefly, Aphids, the third card
// repeats the first and is emptied; the caption then says 2 records, although card 3 still has a
// count.
TEST_F(StickyCards, CaptionRuleKeepsEachTypeOnceOnTheEarlierCard) {
    openIpm();
    clickTab("Template02");
    const CaptionCase cases[] = {
        {{"", "", ""}, {"(none)", "(none)", "(none)"}, "Add IPM Sticky Card Record (none)"},
        {{"Aphids", "", ""}, {"Aphids", "(none)", "(none)"}, "Add IPM Sticky Card Record (1 record)"},
        {{"Aphids", "Aphids", ""}, {"Aphids", "(none)", "(none)"}, "Add IPM Sticky Card Record (1 record)"},
        {{"Aphids", "Whitefly", "Aphids"}, {"Aphids", "Whitefly", "(none)"}, "Add IPM Sticky Card Record (2 records)"},
        {{"Aphids", "Whitefly", "Whitefly"},
         {"Aphids", "Whitefly", "(none)"},
         "Add IPM Sticky Card Record (2 records)"},
        {{"", "Whitefly", "Spider mites"},
         {"(none)", "Whitefly", "Spider mites"},
         "Add IPM Sticky Card Record (2 records)"},
        {{"Aphids", "Whitefly", "Spider mites"},
         {"Aphids", "Whitefly", "Spider mites"},
         "Add IPM Sticky Card Record (3 records)"},
    };
    for (const CaptionCase& c : cases) {
        // All cards are emptied first. A type left over from the case before could otherwise clash
        // with a new choice on another card and be cleared as a duplicate.
        for (QComboBox* box : stickyBoxes()) box->setCurrentIndex(-1);
        choose(stickyBoxes(), c.chosen);
        QStringList kept;
        for (QComboBox* box : stickyBoxes()) kept << selected(box);
        EXPECT_EQ(kept, (QStringList{c.kept[0], c.kept[1], c.kept[2]})) << c.caption;
        EXPECT_EQ(addButton()->text(), QString::fromLatin1(c.caption));
    }
}

// Two taps up to 400 ms apart clear a card; a single tap opens its list.
TEST_F(StickyCards, ADoubleTapClearsACardAndATapOpensItsList) {
    openIpm();
    clickTab("Template02");
    // Each round chooses the types again, because the round before cleared the second card.
    for (const int gap : {30, 80, 150, 350}) {
        choose(stickyBoxes(), {"Aphids", "Whitefly", ""});
        QComboBox* card = stickyBoxes()[1];
        QTest::mouseClick(card, Qt::LeftButton);
        // The last argument is the delay in milliseconds before this second click, and the empty
        // QPoint means the middle of the box.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(), gap);
        EXPECT_EQ(selected(card), QStringLiteral("(none)")) << gap << " ms apart";
        // The first tap must not leave the list open once the second has cleared the card. Aphids
        // on card 1 is untouched, hence the 1 record below.
        EXPECT_FALSE(card->view()->isVisible()) << gap << " ms apart";
        EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (1 record)"));
    }
    QComboBox* card = stickyBoxes()[0];
    QTest::mouseClick(card, Qt::LeftButton);
    // The list need not open at once, so this polls for up to two seconds. Opening and closing it
    // must leave the choice as it was.
    EXPECT_TRUE(QTest::qWaitFor([card] { return card->view()->isVisible(); }, 2000));
    card->hidePopup();
    EXPECT_EQ(selected(card), QStringLiteral("Aphids"));
}

// A card nobody read stores nothing: the caption counts only the cards with
// a count, and preselected cards alone store no zero.
TEST_F(StickyCards, AnUnreadCardStoresNothing) {
    // Settings 221 to 223 preselect types 1, 2 and 12, one per card, and have to be written before
    // the screen opens. No count is set, so all three cards have a type but no reading.
    for (int card = 0; card < 3; ++card) setSetting(221 + card, QString::number(std::array{1, 2, 12}[card]));
    openIpm();
    clickTab("Template02");
    // The spin box shows this text at its lowest value, -1, which keeps an unread card apart from
    // a count of 0.
    EXPECT_EQ(control<QSpinBox>("spinT2Sticky1")->text(), QStringLiteral("not read"));
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (none)"));
    pressAdd();
    // ASSERT rather than EXPECT, because the next line reads the first dialog and there has to be
    // one.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("No card has a count yet")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_record")), 0);
    EXPECT_EQ(selected(stickyBoxes()[2]), QStringLiteral("Spider mites")) << "the cards stay as they were";

    control<QSpinBox>("spinT2Sticky3")->stepUp();  // one step from "not read" is a real zero
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (1 record)"));
    pressAdd();
    // With a count of 1, the MIN values are simply the fields of that one record: type 12 from
    // card 3 and a stored zero. Cards 1 and 2 still have types but add nothing.
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(ipmtype), MIN(data1) FROM ipm_record")),
              (QVariantList{1, 12, 0}));
}

// One set of settings and what the cards should show for it. An empty string in defaults means
// that setting is not written at all.
struct DefaultsCase {
    const char* name;
    const char* typeList;
    std::array<const char*, 3> defaults;  // settings 221 to 223
    std::array<const char*, 3> shown;
    const char* caption;
};

// Joins the IPM fixture with gtest's parameter interface, so every case runs as its own test on a
// fresh fixture.
class StickyDefaults : public IpmTest, public ::testing::WithParamInterface<DefaultsCase> {};

// Writes the list of offered types (setting 210) and the defaults, opens the screen and reads the
// cards before touching them. Only then are counts entered to see the caption.
TEST_P(StickyDefaults, SettingsChooseTypesAndDefaults) {
    const DefaultsCase& c = GetParam();
    setSetting(210, QString::fromLatin1(c.typeList));
    for (int card = 0; card < 3; ++card) {
        // Looks at the first character only: an empty string starts with the terminating zero, so
        // the setting is skipped.
        if (*c.defaults[card]) setSetting(221 + card, QString::fromLatin1(c.defaults[card]));
    }
    openIpm();
    clickTab("Template02");
    QStringList shown;
    for (QComboBox* box : stickyBoxes()) shown << selected(box);
    EXPECT_EQ(shown, (QStringList{c.shown[0], c.shown[1], c.shown[2]}));
    // Every card gets a count of 0, even one without a type. The caption then depends on the types
    // alone: with defaults 2 and 2, card 2 is empty as a duplicate and 1 record remains.
    for (int card = 1; card <= 3; ++card) control<QSpinBox>(QStringLiteral("spinT2Sticky%1").arg(card))->setValue(0);
    EXPECT_EQ(addButton()->text(), QString::fromLatin1(c.caption)) << "once every card is read";
}

// In DefaultNotOffered, type 5 is not in the list "1,2", so the card stays empty instead of
// showing a type nobody can choose. The function at the end turns each case's name into the test's
// name, so names have to be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Settings, StickyDefaults,
                         ::testing::Values(DefaultsCase{"DefaultsPerCard",
                                                        "1,2,12",
                                                        {"1", "12", "2"},
                                                        {"Aphids", "Spider mites", "Whitefly"},
                                                        "Add IPM Sticky Card Record (3 records)"},
                                           DefaultsCase{"SameDefaultTwice",
                                                        "1,2,12",
                                                        {"2", "2", ""},
                                                        {"Whitefly", "(none)", "(none)"},
                                                        "Add IPM Sticky Card Record (1 record)"},
                                           // A plain substring test: "12" admits 1, 2 and 12.
                                           DefaultsCase{"SubstringAdmits",
                                                        "12",
                                                        {"1", "2", ""},
                                                        {"Aphids", "Whitefly", "(none)"},
                                                        "Add IPM Sticky Card Record (2 records)"},
                                           DefaultsCase{"EmptyListOffersNothing",
                                                        "",
                                                        {"1", "", ""},
                                                        {"(none)", "(none)", "(none)"},
                                                        "Add IPM Sticky Card Record (none)"},
                                           DefaultsCase{"DefaultNotOffered",
                                                        "1,2",
                                                        {"5", "", ""},
                                                        {"(none)", "(none)", "(none)"},
                                                        "Add IPM Sticky Card Record (none)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes further than the EmptyListOffersNothing case: the boxes hold no entry at all, not merely no
// selection.
TEST_F(StickyCards, EmptyTypeListOffersNoType) {
    setSetting(210, QStringLiteral(""));
    openIpm();
    for (QComboBox* box : stickyBoxes()) EXPECT_EQ(box->count(), 0);
}

// The link goes one way. Moving the slider to 40 sets the count to 40, but typing 70 leaves the
// slider at 40. Card 1 staying at -1 shows that a slider reaches only its own card.
TEST_F(StickyCards, SliderCopiesIntoTheCountButNotBack) {
    openIpm();
    clickTab("Template02");
    control<QSlider>("trackT2Sticky2")->setValue(40);
    EXPECT_EQ(control<QSpinBox>("spinT2Sticky2")->value(), 40);
    control<QSpinBox>("spinT2Sticky2")->setValue(70);
    EXPECT_EQ(control<QSlider>("trackT2Sticky2")->value(), 40);
    EXPECT_EQ(control<QSpinBox>("spinT2Sticky1")->value(), -1) << "card 1 is not read";
}

// The limits are separate: setting 211 caps the slider at 250 and setting 213 the count at 900, so
// a count above the slider's end can still be entered in the box.
TEST_F(StickyCards, SettingLimitsTheSlidersAndCounts) {
    setSetting(211, QStringLiteral("250"));
    setSetting(213, QStringLiteral("900"));
    openIpm();
    EXPECT_EQ(control<QSlider>("trackT2Sticky3")->maximum(), 250);
    EXPECT_EQ(control<QSpinBox>("spinT2Sticky3")->maximum(), 900);
}

}  // namespace
