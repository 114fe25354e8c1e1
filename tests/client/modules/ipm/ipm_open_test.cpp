// Opening the IPM screen, its pick lists, template settings, Reset and the
// prefill from today's punch, against the real server.
#include "ipm_fixture.h"

#include "app/master.h"
#include "login/login_screen.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"
#include "support/accessible_names.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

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
    EXPECT_EQ(items(stickyBoxes()[0]), (QStringList{"Aphids", "Spider mites", "Whitefly"}));
    EXPECT_EQ(control<QLabel>("T2DEFIPMSEVERITY")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QSlider>("trackT2Sticky2")->maximum(), 100);
    QStringList tabs;
    for (int i = 0; i < templates()->count(); ++i) tabs << templates()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"To-Do List", "Sticky Cards", "Scouting", "Mapping", "Maintenance", "Application",
                                 "IPM Issue", "History"}));
}

TEST_F(IpmOpen, LookupRowsFillTheirBoxesByGroupRules) {
    addLookup(207, 100, QStringLiteral("General Issue"));
    openIpm();
    // Group 194's -1 row is in neither zone box; group 182's -1 row is offered.
    EXPECT_EQ(items(control<QComboBox>("ComboBoxTemplate01IPMZONE")), (QStringList{"Zone A", "Zone B"}));
    EXPECT_EQ(items(control<QComboBox>("IPMPMU")), (QStringList{"Zone A", "Zone B"}));
    EXPECT_TRUE(items(control<QComboBox>("ComboBoxTemplate01IPMTYPE")).contains(QStringLiteral("Other pest")));
    EXPECT_EQ(items(control<QComboBox>("IPMSector")), (QStringList{"Post 1"}));
    EXPECT_EQ(items(control<QComboBox>("combounitsT1D16")), (QStringList{"cm", "count"}));
    EXPECT_EQ(control<QComboBox>("combounitsT1D1")->currentIndex(), -1);
    // Group 197: lookup 5 captions D5; 17 and -1 caption nothing.
    EXPECT_EQ(control<QLabel>("lblT1D1")->text(), QStringLiteral("Leaves"));
    EXPECT_EQ(control<QLabel>("lblT1D5")->text(), QStringLiteral("Height cm"));
    for (int field : {2, 3, 4, 6, 16})
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblT1D%1").arg(field))->text(), QStringLiteral("D%1").arg(field));
    EXPECT_EQ(templates()->tabText(templates()->indexOf(control<QWidget>("Template01"))),
              QStringLiteral("General Issue"));
    // Only this year's greenhouses; the path of this week.
    EXPECT_EQ(items(control<QComboBox>("IPMGreenhouse")), (QStringList{"Annex 9", "House 1", "House 3"}));
    EXPECT_EQ(items(control<QComboBox>("IPMPath")), (QStringList{"Path 5", "Path 7"}));
    EXPECT_EQ(items(control<QComboBox>("IPMVariety")), (QStringList{"Tomato on the vine"}));
}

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

struct PunchCase {
    const char* name;
    int daysAgo;
    int timetype;
    int greenhouse;
    const char* greenhouseShown;
    int activity;  // what the master state holds afterwards
};

class IpmPrefill : public IpmTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(IpmPrefill, OnlyTodaysLivePunchMovesTheLocation) {
    exec(QStringLiteral("DELETE FROM work_data"));
    const PunchCase& c = GetParam();
    addPunch(QDateTime(QDate::currentDate().addDays(-c.daysAgo), QTime(6, 30)), c.timetype, c.greenhouse);
    openIpm();
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QString::fromLatin1(c.greenhouseShown));
    EXPECT_EQ(session->UserActivity, c.activity);
}

INSTANTIATE_TEST_SUITE_P(Punches, IpmPrefill,
                         ::testing::Values(PunchCase{"Today", 0, 0, 3, "House 3", 10},
                                           PunchCase{"Yesterday", 1, 0, 3, "Annex 9", 0},
                                           PunchCase{"VoidedToday", 0, -1, 3, "Annex 9", 0},
                                           PunchCase{"TodayInGreenhouseZero", 0, 0, 0, "House 1", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IpmOpen, GreenhouseZeroPunchKeepsTheBoxWithoutGreenhouseOne) {
    exec(QStringLiteral("DELETE FROM work_data"));
    exec(QStringLiteral("DELETE FROM path WHERE greenhouse = 1"));
    exec(QStringLiteral("DELETE FROM greenhouse WHERE greenhouse = 1"));
    addPunch(QDateTime(QDate::currentDate(), QTime(6, 0)), 0, 0);
    openIpm();
    EXPECT_EQ(session->UserGH, 1);
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QStringLiteral("Annex 9"));  // the first item, untouched
}

TEST_F(IpmOpen, ResetOnMappingReloadsNothingAndClearsMappingsPhoto) {
    openIpm();
    Tfrm217* screen = ipm();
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
    exec(QStringLiteral("UPDATE work_data SET greenhouse = 1"));
    clickTab("Template01");
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")),
              QStringLiteral("Annex 9"));  // reloaded, no prefill within the minute
    EXPECT_EQ(session->UserGH, kGreenhouse);

    // Another login within the minute: the previous punch is not inherited.
    exec(QStringLiteral("DELETE FROM work_data"));
    session->Elapsed = QDateTime::currentDateTime().addSecs(5);
    screen->btnResetIPMRecordClick();
    EXPECT_EQ(session->UserGH, 0);
    EXPECT_EQ(session->UserActivity, 0);
    EXPECT_FALSE(session->UserStarting.isValid());
}

TEST_F(IpmOpen, DebugTitleNamesUserPhaseActivityAndStart) {
    openIpm();
    session->Debug = true;
    session->UserIDChecked = QDateTime();
    clickTab("Template03");
    EXPECT_EQ(master->windowTitle(),
              master->applicationTitle() + QStringLiteral("   DEMO   IPM   SUPER / Grow / Scouting / 07:00:00"));
}

TEST_F(IpmOpen, TabClicksSetCaptionsAndTheAddButton) {
    openIpm();
    const struct {
        QWidget* tab;
        const char* add;
        const char* reset;
        bool stores;
    } tabs[] = {
        {control<QWidget>("Template03"), "Add Scouting IPM Record", "Reset", false},
        {control<QWidget>("Template04"), "Add Mapping IPM Record", "Reset", false},
        {control<QWidget>("Template05"), "Add Maintenance IPM Record", "Reset", false},
        {control<QWidget>("Template06"), "Add Application IPM Record", "Reset", false},
        {control<QWidget>("Template01"), "Add General IPM Issue Record", "Reset", true},
        {control<QWidget>("Template02"), "Add IPM Sticky Card Record (none)", "Reset", true},
        {control<QWidget>("Template00"), "Select To-Do Item", "Update", false},  // its first click resets
        {control<QWidget>("Template00"), "Select To-Do Item", "Refresh", false},
    };
    for (const auto& t : tabs) {
        clickTab(t.tab);
        EXPECT_EQ(addButton()->text(), QString::fromLatin1(t.add)) << t.add;
        EXPECT_EQ(resetButton()->text(), QString::fromLatin1(t.reset)) << t.add;
        EXPECT_EQ(addButton()->isEnabled(), t.stores) << t.add;
    }
}

TEST_F(IpmOpen, ATabChangeRestartsTheInactivityCount) {
    openIpm();
    QTimer* inactivity = inactivityCount();
    inactivity->stop();
    clickTab("Template01");
    EXPECT_TRUE(inactivity->isActive());
}

TEST_F(IpmOpen, MainMenuReturnsAndKeepsTheScreen) {
    openIpm();
    clickTab("Template01");
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("kept"));
    control<QPushButton>("btnMainMenu")->click();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->host(QStringLiteral("Master217"))->isVisible());
    EXPECT_EQ(control<QPushButton>("btnMainMenu")->text(), QStringLiteral("Main Menu"));
    EXPECT_EQ(control<QPlainTextEdit>("MemoTemplate01Comments")->toPlainText(), QStringLiteral("kept"));
}

}  // namespace

namespace {

// Every control a person can touch says what it is to a screen reader.
TEST_F(IpmOpen, EveryTouchableControlHasAnAccessibleName) {
    openIpm();
    const QStringList unnamed = unnamedControls(
        ipm()->rootPanel(), [](const QWidget* widget) { return qobject_cast<const PictureBox*>(widget); });
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QStringLiteral(", ")));
}

}  // namespace
