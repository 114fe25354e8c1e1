// The Labour Manager's rules that need no server: row tints, texts, the
// slider's time, the note limit, the pick lists and the tap-once guard.
#include "modules/labour/labour_texts.h"
#include "modules/labour/notes_tab.h"
#include "modules/labour/row_tints.h"
#include "modules/one_tap.h"
#include "modules/pick_list.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

struct WorkerTintCase {
    const char* punches;
    const char* seconds;
    std::optional<QColor> tint;
};

// No punches means absent whatever the seconds say. With punches, the seconds must be a positive
// whole number of quarter hours (900 s): 27000 is 30 quarters and stays plain, 27060 leaves 60
// over and is marked, and so are 0 and an empty text.
TEST(LabourRowTints, WorkerRowsRedWhenAbsentBlueWhenHoursNeedChecking) {
    const WorkerTintCase cases[] = {
        {"0", "0", row_tints::kAbsent},      {"0", "27000", row_tints::kAbsent},
        {"3", "27000", std::nullopt},                                          // 7.5 hours: whole quarters
        {"3", "27060", row_tints::kToCheck}, {"2", "0", row_tints::kToCheck},  // punches but no interval
        {"1", "900", std::nullopt},          {"1", "", row_tints::kToCheck},
    };
    for (const WorkerTintCase& c : cases) {
        EXPECT_EQ(row_tints::workerTint(QLatin1String(c.punches), QLatin1String(c.seconds)), c.tint)
            << c.punches << " punches, " << c.seconds << " seconds";
    }
    EXPECT_EQ(row_tints::kAbsent.rgba(), 0x80FF2020u);
    EXPECT_EQ(row_tints::kToCheck.rgba(), 0x802020FFu);
}

// The type is compared as a whole: 12 contains a 2 but is no day summary. Both negative types
// tried count as voided, 0 does not.
TEST(LabourRowTints, VoidedPunchesYellowDaySummariesGrey) {
    EXPECT_EQ(row_tints::punchTint(QStringLiteral("-11")), row_tints::kVoided);
    EXPECT_EQ(row_tints::punchTint(QStringLiteral("-3")), row_tints::kVoided);
    EXPECT_EQ(row_tints::punchTint(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(row_tints::historyTint(QStringLiteral("2")), row_tints::kDaySummary);
    EXPECT_EQ(row_tints::historyTint(QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(row_tints::historyTint(QStringLiteral("12")), std::nullopt);
    EXPECT_EQ(row_tints::kVoided.rgba(), 0x80FFFF00u);
    EXPECT_EQ(row_tints::kDaySummary.rgba(), 0x88888888u);
}

TEST(LabourTexts, AbsenceNoteFromDaysSinceTheLastInterval) {
    // A fixed moment is passed in, so the results do not depend on the day the test runs.
    const QDateTime now(QDate(2026, 12, 20), QTime(9, 30));
    const struct {
        QDateTime last;
        const char* note;
    } cases[] = {
        {now.addDays(-3), ""},
        {now.addDays(-4), "  (abs 4 days)"},
        {now.addDays(-10), "  (abs 10 days)"},
        {now.addDays(-10).addSecs(-3600), "  (abs 10 days)"},  // part days are cut
        {now.addDays(-364), "  (abs 364 days)"},
        {now.addDays(-365), ""},
        {now.addDays(-366), " (abs > 1 year)"},
        {now.addDays(-400), " (abs > 1 year)"},
        {QDateTime(), ""},
    };
    // The day note starts at 4 full days; 10 days and an hour still count as 10, and an invalid
    // time gives no note.
    for (const auto& c : cases) {
        EXPECT_EQ(labour_texts::absenceNote(c.last, now), QLatin1String(c.note)) << qPrintable(c.last.toString());
    }
}

// Zero takes the plural. The elapsed time is passed in each call but shows only when the flag is
// set, so 5 never appears.
TEST(LabourTexts, CountsSingularOnlyForOneAndTimedWithDebug) {
    const QString one = QStringLiteral(" worker found"), many = QStringLiteral(" workers found");
    EXPECT_EQ(labour_texts::countText(0, one, many, false, 5), QStringLiteral("0 workers found"));
    EXPECT_EQ(labour_texts::countText(1, one, many, false, 5), QStringLiteral("1 worker found"));
    EXPECT_EQ(labour_texts::countText(2, one, many, false, 5), QStringLiteral("2 workers found"));
    EXPECT_EQ(labour_texts::countText(1, one, many, true, 17), QStringLiteral("1 worker found in 17ms"));
}

// Fractions are rounded, 7.75 to 8. Past six digits the rest turns to zeros: 1234567.8 becomes
// 1,234,570, not 1,234,568.
TEST(LabourTexts, TotalsWithGroupSeparatorsAndSixSignificantDigits) {
    EXPECT_EQ(labour_texts::totalText(0), QStringLiteral("0"));
    EXPECT_EQ(labour_texts::totalText(7.75), QStringLiteral("8"));
    EXPECT_EQ(labour_texts::totalText(12345.4), QStringLiteral("12,345"));
    EXPECT_EQ(labour_texts::totalText(1234567.8), QStringLiteral("1,234,570"));
}

// The position is a percentage of the shift, rounded to the nearest five minutes. Of 720 minutes,
// 33 gives 237.6, so 9:57.6 becomes 10:00; 1 gives 7.2, so 6:07.2 becomes 6:05.
TEST(LabourTexts, SliderTimeBetweenShiftStartAndEndInFiveMinuteSteps) {
    const QTime six(6, 0), eighteen(18, 0);
    const struct {
        int position;
        QTime time;
    } cases[] = {{0, six}, {50, QTime(12, 0)}, {33, QTime(10, 0)}, {100, eighteen}, {1, QTime(6, 5)}};
    for (const auto& c : cases) {
        EXPECT_EQ(labour_texts::sliderTime(six, eighteen, c.position), c.time) << c.position;
    }
    EXPECT_EQ(labour_texts::sliderTime(QTime(14, 0), QTime(22, 30), 50), QTime(18, 15));
}

TEST(PickLists, FilledWithoutSelectionOrSignalAndSelectedByValue) {
    QComboBox box;
    // Connected before the list is filled, so a signal from the filling itself would be counted.
    QSignalSpy changes(&box, &QComboBox::currentIndexChanged);
    fillPickList(&box, {{QStringLiteral("GH 1"), 1}, {QStringLiteral("GH 2"), 2}, {QStringLiteral("GH 2 again"), 2}});
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(pickValue(&box), std::nullopt);
    EXPECT_TRUE(changes.isEmpty());

    EXPECT_TRUE(selectPickValue(&box, 2));
    EXPECT_EQ(box.currentIndex(), 1);  // the first item of that value
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(selectPickValue(&box, 7));
    EXPECT_EQ(pickValue(&box), 2);  // an unknown value keeps the selection

    // Clearing drops the selected item, yet the signal count stays at 1: emptying the list must
    // not look like a new choice.
    clearPickList(&box);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(changes.count(), 1);
}

// The limit counts code points, but the cut does not fall inside what is read as one character.
// 499 letters plus the family make 502, plus the accented e 501; cutting at 500 would split
// either, so both are dropped whole.
TEST(LabourNotes, CutAtFiveHundredWholeCharacters) {
    const QString x499(499, QLatin1Char('x')), x500(500, QLatin1Char('x'));
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");  // man, joiner, woman
    const QString accented = QStringLiteral("e\u0301");  // e and a combining accent
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {x499 + grin, x499 + grin},  // 500 characters in 501 units: whole
        {x500 + grin, x500},         // the emoji would be the 501st: left out, not halved
        {x499 + grin + grin, x499 + grin},
        {x499 + family, x499},    // a joined emoji is one picture: all of it or none
        {x499 + accented, x499},  // the accent stays with its letter
        {QStringLiteral("short"), QStringLiteral("short")},
    };
    for (const auto& c : cases) EXPECT_EQ(labour::noteWithinLimit(c.text), c.kept) << c.text.size();
}

// At most 40 characters are kept before the dots, and the line break becomes a blank. The second
// text ends after 39, because the next word would reach 43; 60 letters without a blank are cut at
// 40.
TEST(LabourNotes, OpeningIsTheFirstWordsOnOneLine) {
    EXPECT_EQ(labour::noteOpening(QStringLiteral("Left early")), QStringLiteral("Left early"));
    EXPECT_EQ(labour::noteOpening(QStringLiteral("Forgot his badge;\npunched in by hand at the gate this morning")),
              QStringLiteral("Forgot his badge; punched in by hand at..."));
    EXPECT_EQ(labour::noteOpening(QString(60, QLatin1Char('x'))),
              QString(40, QLatin1Char('x')) + QStringLiteral("..."));
}

class TapGuard : public ::testing::Test {
protected:
    // Declared before tap, which is given its address: members are built in this order and
    // destroyed in reverse.
    QPushButton button{QStringLiteral("Add")};
    OneTap tap{&button, std::chrono::milliseconds(80)};
};

TEST_F(TapGuard, OffWhileItRunsAndForTheSameTapWindowAndTheButtonsOwnRuleKept) {
    int runs = 0;
    EXPECT_TRUE(tap.tap([&] {
        ++runs;
        EXPECT_FALSE(button.isEnabled());
        EXPECT_FALSE(tap.tap([&] { ++runs; })) << "a press while it runs";
        tap.allow(true);  // a refresh inside the work may say the rule holds: still off
        EXPECT_FALSE(button.isEnabled());
    }));
    EXPECT_FALSE(button.isEnabled()) << "a double tap meets a button that is off";
    EXPECT_FALSE(tap.tap([&] { ++runs; })) << "the same tap";
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.isEnabled(); }, 1000));
    EXPECT_TRUE(tap.tap([&] { ++runs; }));
    // The first tap and the one after the window; the two refused presses added nothing.
    EXPECT_EQ(runs, 2);

    tap.allow(false);
    // 120 ms outlast the 80 ms window, so a button still off is off by its rule alone.
    QTest::qWait(120);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(tap.tap([&] { ++runs; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(TapGuard, AFailureReachesTheCallerAndEndsTheTap) {
    // The exception passes through tap, and the running state must be cleared on that way too, or
    // the button would refuse every later press.
    EXPECT_THROW(tap.tap([] { throw std::runtime_error("server gone"); }), std::runtime_error);
    EXPECT_FALSE(tap.running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.isEnabled(); }, 1000));
    EXPECT_TRUE(tap.tap([] {}));
}

}  // namespace
