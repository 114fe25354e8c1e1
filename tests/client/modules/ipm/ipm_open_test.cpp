// Opening the IPM screen, its pick lists, template settings, Reset and the
// prefill from today's punch, against the real server.
#include "ipm_fixture.h"

#include "app/master.h"
#include "login/login_screen.h"
#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"
#include "support/accessible_names.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using IpmOpen = IpmTest;

TEST_F(IpmOpen, FirstOpenLoadsBothTemplatesOnTheToDoList) {
    openIpm();
    EXPECT_EQ(templates()->currentWidget(), control<QWidget>("Template00"));
    EXPECT_EQ(resetButton()->text(), QStringLiteral("Update"));
    EXPECT_EQ(addButton()->text(), QStringLiteral("Select To-Do Item"));
    EXPECT_FALSE(addButton()->isEnabled());
    EXPECT_EQ(master->focusWidget(), control<QPushButton>("btnMainMenu"));
    // Both pick-list blocks ran: the IPM Issue boxes and the sticky-card boxes are filled.
    EXPECT_EQ(items(control<QComboBox>("ComboBoxTemplate01IPMTYPE")).size(), 5);
    // The setting "1,2,12" picks three of the five pests, and the box sorts them by name, not by
    // number: Spider mites (12) comes before Whitefly (2).
    EXPECT_EQ(items(stickyBoxes()[0]), (QStringList{"Aphids", "Spider mites", "Whitefly"}));
    EXPECT_EQ(control<QLabel>("T2DEFIPMSEVERITY")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QSlider>("trackT2Sticky2")->maximum(), 100);
    QStringList tabs;
    for (int i = 0; i < templates()->count(); ++i) tabs << templates()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"To-Do List", "Sticky Cards", "Scouting", "Mapping", "Maintenance", "Application",
                                 "IPM Issue", "History", "Heat Map"}));
}

TEST_F(IpmOpen, LookupRowsFillTheirBoxesByGroupRules) {
    // Stored before the opening, this setting replaces the caption of the Template01 tab. Without
    // it the tab reads "IPM Issue", as the test above expects.
    addLookup(207, 100, QStringLiteral("General Issue"));
    openIpm();
    // Group 194's -1 row is in neither zone box; group 182's -1 row is offered.
    EXPECT_EQ(items(control<QComboBox>("ComboBoxTemplate01IPMZONE")), (QStringList{"Zone A", "Zone B"}));
    EXPECT_EQ(items(control<QComboBox>("IPMPMU")), (QStringList{"Zone A", "Zone B"}));
    EXPECT_TRUE(items(control<QComboBox>("ComboBoxTemplate01IPMTYPE")).contains(QStringLiteral("Other pest")));
    // Group 198 leaves out its -1 row in the same way as the zones do, so only Post 1 remains.
    EXPECT_EQ(items(control<QComboBox>("IPMSector")), (QStringList{"Post 1"}));
    // A unit can be taken back: the blank first item stores none.
    EXPECT_EQ(items(control<QComboBox>("combounitsT1D16")), (QStringList{"", "cm", "count"}));
    EXPECT_EQ(control<QComboBox>("combounitsT1D1")->currentText(), QString());
    // Group 197: lookup 5 captions D5; 17 and -1 caption nothing.
    EXPECT_EQ(control<QLabel>("lblT1D1")->text(), QStringLiteral("Leaves"));
    EXPECT_EQ(control<QLabel>("lblT1D5")->text(), QStringLiteral("Height cm"));
    // Fields without a row in group 197 keep their plain captions, such as D2 or D16.
    for (int field : {2, 3, 4, 6, 16})
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblT1D%1").arg(field))->text(), QStringLiteral("D%1").arg(field));
    EXPECT_EQ(templates()->tabText(templates()->indexOf(control<QWidget>("Template01"))),
              QStringLiteral("General Issue"));
    // Only this year's greenhouses; the path of this week.
    EXPECT_EQ(items(control<QComboBox>("IPMGreenhouse")), (QStringList{"Annex 9", "House 1", "House 3"}));
    EXPECT_EQ(items(control<QComboBox>("IPMPath")), (QStringList{"Path 5", "Path 7"}));
    // A list a record may leave empty starts empty.
    EXPECT_EQ(items(control<QComboBox>("IPMVariety")), (QStringList{"", "Tomato on the vine"}));
    EXPECT_EQ(control<QComboBox>("IPMVariety")->currentText(), QString());
    // The unit box takes its spoken name from the caption that lookup 5 gave to its field.
    EXPECT_EQ(control<QComboBox>("combounitsT1D5")->accessibleName(), QStringLiteral("Unit of Height cm"));
}

// Nothing is picked here: house, phase, path, activity and start all come from the punch that the
// fixture's constructor stored.
TEST_F(IpmOpen, TodaysPunchPrefillsTheLocationAndMasterState) {
    openIpm();
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QStringLiteral("House 3"));
    EXPECT_EQ(selected(control<QComboBox>("IPMPhase")), QStringLiteral("Grow"));
    EXPECT_EQ(selected(control<QComboBox>("IPMPath")), QStringLiteral("Path 7"));
    EXPECT_EQ(session->UserID, kUser);
    EXPECT_EQ(session->UserActivity, 10);
    EXPECT_EQ(session->UserActivityName, QStringLiteral("Scouting"));
    EXPECT_EQ(session->UserStarting, QDateTime(QDate::currentDate(), QTime(7, 0)));
}

// One punch and what the screen should make of it. The name becomes the last part of the test's
// name, so it must consist of letters, digits or underscores.
struct PunchCase {
    const char* name;
    int daysAgo;
    int timetype;
    int greenhouse;
    const char* greenhouseShown;
    int activity;  // what the master state holds afterwards
};

// TEST_P needs a fixture class that carries the parameter, so the alias IpmOpen will not do here.
class IpmPrefill : public IpmTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(IpmPrefill, OnlyTodaysLivePunchMovesTheLocation) {
    // Removes the constructor's punch, which would otherwise be a live punch of today in every
    // case.
    exec(QStringLiteral("DELETE FROM work_data"));
    const PunchCase& c = GetParam();
    addPunch(QDateTime(QDate::currentDate().addDays(-c.daysAgo), QTime(6, 30)), c.timetype, c.greenhouse);
    openIpm();
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QString::fromLatin1(c.greenhouseShown));
    EXPECT_EQ(session->UserActivity, c.activity);
}

// Only a punch of today with timetype 0 counts. Yesterday's and the voided one (timetype -1) leave
// the box on its first item, Annex 9, and the activity at 0. A punch in greenhouse 0 is live, so
// it brings activity 10, and its house is taken as 1.
INSTANTIATE_TEST_SUITE_P(Punches, IpmPrefill,
                         ::testing::Values(PunchCase{"Today", 0, 0, 3, "House 3", 10},
                                           PunchCase{"Yesterday", 1, 0, 3, "Annex 9", 0},
                                           PunchCase{"VoidedToday", 0, -1, 3, "Annex 9", 0},
                                           PunchCase{"TodayInGreenhouseZero", 0, 0, 0, "House 1", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IpmOpen, GreenhouseZeroPunchKeepsTheBoxWithoutGreenhouseOne) {
    exec(QStringLiteral("DELETE FROM work_data"));
    // Path 5 lies in house 1 and goes with it, so nothing on the plant refers to that house any
    // more.
    exec(QStringLiteral("DELETE FROM path WHERE greenhouse = 1"));
    exec(QStringLiteral("DELETE FROM greenhouse WHERE greenhouse = 1"));
    addPunch(QDateTime(QDate::currentDate(), QTime(6, 0)), 0, 0);
    openIpm();
    // Greenhouse 0 still becomes 1 in the master state, although the box has no item for it.
    EXPECT_EQ(session->UserGH, 1);
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QStringLiteral("Annex 9"));  // the first item, untouched
}

TEST_F(IpmOpen, ResetOnMappingReloadsNothingAndClearsMappingsPhoto) {
    openIpm();
    Tfrm217* screen = ipm();
    // Added after the lists were loaded, so the size of the pest box tells whether a reset read
    // them again: five items mean no reload, six mean one.
    addLookup(182, 30, QStringLiteral("Leafminer"));
    templates()->setCurrentWidget(control<QWidget>("Template04"));
    control<PictureBox>("T4Image")->setImage(QImage(8, 8, QImage::Format_RGB32));
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(items(control<QComboBox>("ComboBoxTemplate01IPMTYPE")).size(), 5);
    EXPECT_EQ(control<PictureBox>("T4Image")->photoFlag(), 0);
    EXPECT_EQ(resetButton()->text(), QStringLiteral("Reset"));
    // The template's own reset reloads it.
    clickTab("Template01");
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(items(control<QComboBox>("ComboBoxTemplate01IPMTYPE")).size(), 6);
}

TEST_F(IpmOpen, PrefillRunsAtMostOnceAMinuteButANewLoginForcesIt) {
    openIpm();
    Tfrm217* screen = ipm();
    // Moves the stored punch to house 1 behind the screen's back. If the reset ran the prefill
    // again, UserGH would change from 3 to 1.
    exec(QStringLiteral("UPDATE work_data SET greenhouse = 1"));
    clickTab("Template01");
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(session->UserGH, kGreenhouse) << "no prefill within the minute";

    // Another login within the minute: the previous punch is not inherited.
    exec(QStringLiteral("DELETE FROM work_data"));
    // Five seconds ahead puts the login clearly after the last prefill, even when both fall in the
    // same second. With the punches gone, the forced prefill has to clear house, activity and
    // start instead of keeping the old ones.
    session->Elapsed = QDateTime::currentDateTime().addSecs(5);
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(session->UserGH, 0);
    EXPECT_EQ(session->UserActivity, 0);
    EXPECT_FALSE(session->UserStarting.isValid());
}

// A scout saves several records at one place: no reset, reload or later
// prefill moves the place he chose, and the IPM Issue keeps its pest type.
TEST_F(IpmOpen, ResetKeepsThePlaceTheScoutChoseAndThePestTypeOfTheLastRecord) {
    openIpm();
    clickTab("Template01");
    pick("IPMGreenhouse", QStringLiteral("Annex 9"));
    pick("IPMPath", QStringLiteral("Path 5"));
    pick("IPMBay", QStringLiteral("Bay 2"));
    pick("ComboBoxTemplate01IPMTYPE", QStringLiteral("Thrips"));
    pressAdd();
    session->UserIDChecked = QDateTime();  // the minute has passed: the prefill runs again
    // The second record is saved without picking anything again, so its place and pest type can
    // only come from what the first save left in the boxes.
    pressAdd();
    EXPECT_EQ(selected(control<QComboBox>("ComboBoxTemplate01IPMTYPE")), QStringLiteral("Thrips"));
    EXPECT_EQ(selected(control<QComboBox>("ComboBoxTemplate01IPMSEVERITY")), QStringLiteral("High"));
    tapWhenEnabled(resetButton());
    // The scout picked house, path and bay himself; the phase is still the one the punch brought.
    for (const auto& [box, shown] : {std::pair{"IPMGreenhouse", "Annex 9"}, std::pair{"IPMPhase", "Grow"},
                                     std::pair{"IPMPath", "Path 5"}, std::pair{"IPMBay", "Bay 2"}})
        EXPECT_EQ(selected(control<QComboBox>(box)), QString::fromLatin1(shown)) << box;
    // Two records, both in house 9 and both of type 5 (Thrips): equal minimum and maximum show
    // that the second record did not fall back to another house or type. Path 5 and bay 2 are the
    // lowest values stored.
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(greenhouse), MAX(greenhouse), MIN(path), MIN(bay), "
                                 "MIN(ipmtype), MAX(ipmtype) FROM ipm_record")),
              (QVariantList{2, 9, 9, 5, 2, 5, 5}));

    // A new login takes the place of the punch again.
    session->Elapsed = QDateTime::currentDateTime().addSecs(5);
    tapWhenEnabled(resetButton());
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QStringLiteral("House 3"));
    EXPECT_EQ(selected(control<QComboBox>("IPMPath")), QStringLiteral("Path 7"));
}

TEST_F(IpmOpen, DebugTitleNamesUserPhaseActivityAndStart) {
    openIpm();
    session->Debug = true;
    // An empty check time lets the prefill run again on the tab change instead of waiting out the
    // minute; by then Debug is on and the title gets its details.
    session->UserIDChecked = QDateTime();
    clickTab("Template03");
    EXPECT_EQ(master->windowTitle(),
              master->applicationTitle() + QStringLiteral("   DEMO   IPM   SUPER / Grow / Scouting / 07:00:00"));
}

TEST_F(IpmOpen, TabClicksSetCaptionsAndTheAddButton) {
    openIpm();
    // The order of the rows matters, because each click builds on the ones before: the To-Do List
    // appears twice, with "Update" on its first visit and "Refresh" on the later one. The flag
    // stores says whether the tab saves records and so has its add button enabled.
    const struct {
        QWidget* tab;
        const char* add;
        const char* reset;
        bool stores;
    } tabs[] = {
        {control<QWidget>("Template03"), "Add Scouting IPM Record", "Reset", true},
        {control<QWidget>("Template04"), "Add Mapping IPM Record", "Reset", true},
        {control<QWidget>("Template05"), "Add Maintenance IPM Record", "Reset", true},
        {control<QWidget>("Template06"), "Add Application IPM Record", "Reset", true},
        {control<QWidget>("Template01"), "Add General IPM Issue Record", "Reset", true},
        {control<QWidget>("Template02"), "Add IPM Sticky Card Record (none)", "Reset", true},
        {control<QWidget>("Template00"), "Select To-Do Item", "Update", false},  // its first visit resets
        {control<QWidget>("TabItem1"), "Your IPM Records", "Refresh", false},
        {control<QWidget>("TabHeatMap"), "Greenhouse Heat Map", "Refresh", false},
        {control<QWidget>("Template00"), "Select To-Do Item", "Refresh", false},
    };
    for (const auto& t : tabs) {
        clickTab(t.tab);
        EXPECT_EQ(addButton()->text(), QString::fromLatin1(t.add)) << t.add;
        EXPECT_EQ(resetButton()->text(), QString::fromLatin1(t.reset)) << t.add;
        EXPECT_EQ(addButton()->isEnabled(), t.stores) << t.add;
    }
}

// However the current tab changes (a tap, a key, the accessibility bus), its
// content loads and the command bar follows it.
TEST_F(IpmOpen, KeyboardTabSwitchesLoadTheTab) {
    // One record of this week, stamped now, in the house the punch prefills. It gives the Heat Map
    // a week to show and makes the History count exactly one.
    exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, data1, modified, "
                        "modifier) VALUES (4200009, 'R', ?, 1, 3, 6, ?, 'SUPER')"),
         {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    openIpm();
    // To-Do List is first and Heat Map last: one step back wraps round.
    QTest::keyClick(templates(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(templates()->currentWidget(), control<QWidget>("TabHeatMap"));
    // The week is named by its first day, which the fixture set to two days before today.
    EXPECT_EQ(control<QLabel>("lblHeatWeek")->text(),
              QStringLiteral("Week of ") + QDate::currentDate().addDays(-2).toString(QStringLiteral("MMM d")));
    QTest::keyClick(templates(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(templates()->currentWidget(), control<QWidget>("TabItem1"));
    EXPECT_EQ(control<QLabel>("lblHistoryCount")->text(), QStringLiteral("1 record in the last 30 days"));
    EXPECT_EQ(addButton()->text(), QStringLiteral("Your IPM Records"));
    // Two steps forward from History: first to the Heat Map, then round the end to the To-Do List.
    QTest::keyClick(templates(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(templates(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(templates()->currentWidget(), control<QWidget>("Template00"));
    EXPECT_EQ(addButton()->text(), QStringLiteral("Select To-Do Item"));
    // One more step reaches Sticky Cards, the second tab. Its add button must be enabled, as it
    // would be after a tap.
    QTest::keyClick(templates(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (none)"));
    EXPECT_TRUE(addButton()->isEnabled());
}

TEST_F(IpmOpen, ATabChangeRestartsTheInactivityCount) {
    openIpm();
    QTimer* inactivity = inactivityCount();
    // Stopped by hand first, so that only the tab change can have started it again.
    inactivity->stop();
    clickTab("Template01");
    EXPECT_TRUE(inactivity->isActive());
}

TEST_F(IpmOpen, MainMenuReturnsAndKeepsTheScreen) {
    openIpm();
    clickTab("Template01");
    // A text typed but not saved shows whether the way back to the menu only hides the screen: a
    // screen that was reset or built anew would have lost it.
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("kept"));
    control<QPushButton>("btnMainMenu")->click();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->host(QStringLiteral("Master217"))->isVisible());
    EXPECT_EQ(control<QPushButton>("btnMainMenu")->text(), QStringLiteral("Main Menu"));
    EXPECT_EQ(control<QPlainTextEdit>("MemoTemplate01Comments")->toPlainText(), QStringLiteral("kept"));
}

// Step buttons, slider handles and calendar days take a fingertip.
TEST_F(IpmOpen, TouchTargetsAreAtLeastAFingerWide) {
    openIpm();
    QStringList small;
    // Notes a target that is under 40 pixels in either direction, with its name and size.
    // Collecting them lets one run report all that are too small instead of stopping at the first.
    const auto check = [&](const QString& what, QSize size) {
        if (size.width() < 40 || size.height() < 40)
            small << QStringLiteral("%1 %2x%3").arg(what).arg(size.width()).arg(size.height());
    };
    for (const char* tab : {"Template01", "Template02", "Template03"}) {
        // Brings the tab to the front before its controls are measured, since a page that was
        // never shown may not have its final layout.
        clickTab(tab);
        for (QToolButton* step : control<QWidget>(tab)->findChildren<QToolButton*>())
            check(step->objectName(), step->size());
        for (QSlider* slider : control<QWidget>(tab)->findChildren<QSlider*>()) {
            struct Shown : QSlider {
                using QSlider::initStyleOption;
            };
            QStyleOptionSlider option;
            static_cast<Shown*>(slider)->initStyleOption(&option);
            // The handle is not a widget of its own, so its size has to be asked from the style,
            // with the options the slider itself would draw with.
            const QRect handle =
                slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            check(slider->objectName(), handle.size());
        }
    }
    // Guards against an empty success: without step buttons on the tab, the loop above would have
    // had nothing to measure there.
    EXPECT_FALSE(control<QWidget>("Template01")->findChildren<QToolButton*>().isEmpty());
    // The loop ended on Template03, and the date box sits on Template01, which must be in front to
    // be tapped.
    clickTab("Template01");
    auto* date = control<EmptyDateEdit>("dateT1D13");
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    ASSERT_TRUE(date->popup()->isVisible()) << "a tap anywhere in the box opens the calendar";
    auto* days = date->popup()->findChild<QTableView*>();
    // One cell, at column 1 and row 2, stands for the days of the calendar.
    check(QStringLiteral("calendar day"), QSize(days->columnWidth(1), days->rowHeight(2)));
    // Closes the calendar so that it does not stay open over the window after the test.
    date->popup()->hide();
    EXPECT_TRUE(small.isEmpty()) << qPrintable(small.join(QStringLiteral(", ")));
}

}  // namespace

namespace {

// Every control a person can touch says what it is to a screen reader.
TEST_F(IpmOpen, EveryTouchableControlHasAnAccessibleName) {
    // Looks only at the module's own panel, so controls elsewhere in the master window are not
    // judged here. The names found are joined into the message, and one run lists them together.
    openIpm();
    const QStringList unnamed = unnamedControls(
        ipm()->rootPanel(), [](const QWidget* widget) { return qobject_cast<const PictureBox*>(widget); });
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QStringLiteral(", ")));
}

}  // namespace
