/*
 * Checks what choosing a database on the login screen changes, and how the two timeouts end the
 * program. A choice in ComboDatabase sets the session's login and target codes, the button's
 * caption and the picture, and restarts the login countdown. The timeout tests call the timer
 * handlers directly instead of waiting, and the fixture counts the terminations. The minutes left
 * are kept in the countdown's tag, where -1 means switched off.
 */
#include "support/children.h"
#include "support/screens_fixture.h"

#include "app/master.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "screens.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fixture with four databases and the start-up already run. The settings name no chosen database,
// so each test begins with nothing selected.
class DatabaseChoice : public ScreensTest {
protected:
    void SetUp() override {
        login_settings::SettingsValues values;
        values.databases = {{QStringLiteral("DEMO"), QStringLiteral("Demo Greenhouses"), {}, {}},
                            {QStringLiteral("DEMOTRAIN"), QStringLiteral("Training Range"), {}, {}},
                            {QStringLiteral("ABC"), QStringLiteral("Alpha Growers"), {}, {}},
                            {QStringLiteral("ZZZ"), QStringLiteral("  Zed Farms "), {}, {}}};
        create(values);
        runStepsTo(0);
        login = screens->frmLogin();
    }
    // Needs the exact text of an item: findText() gives -1 for any other text, and that would
    // clear the selection.
    void choose(const QString& text) {
        QComboBox* box = inScreen<QComboBox>(login, "ComboDatabase");
        box->setCurrentIndex(box->findText(text));
    }
    // The picture's name and the border are read from properties of the label, so no pixels need
    // comparing.
    QString picture() const { return inScreen<QLabel>(login, "LoginImage")->property("picture").toString(); }
    int border() const { return inScreen<QLabel>(login, "LoginImage")->property("borderWidth").toInt(); }
    TfrmLogin* login = nullptr;
};

}  // namespace

TEST_F(DatabaseChoice, NothingChosenLeavesTheDefaults) {
    EXPECT_EQ(inScreen<QComboBox>(login, "ComboDatabase")->count(), 4);
    EXPECT_EQ(inScreen<QComboBox>(login, "ComboDatabase")->currentIndex(), -1);
    EXPECT_EQ(session->LoginDatabase, QStringLiteral("DB"));
    EXPECT_EQ(inScreen<QPushButton>(login, "btnLogin")->text(), QStringLiteral("Login"));
    EXPECT_EQ(picture(), QStringLiteral("Ulmira"));
    EXPECT_EQ(border(), 1);
}

TEST_F(DatabaseChoice, SetsCodesCaptionAndPicture) {
    struct Case {
        const char* item;
        const char* login;
        const char* target;
        const char* picture;
        int border;
    };
    const Case cases[] = {
        {"Alpha Growers", "ABC", "ABC", "AlphaGrowers", 1},
        {"Demo Greenhouses", "DEMO", "DEMO", "Ulmira", 0},
        {"Training Range", "DEMOTRAIN", "DEMO", "Ulmira", 0},  // the alias: own code shown, target authenticated
        {"Zed Farms", "ZZZ", "ZZZ", "Ulmira", 1},              // not in the picture table
    };
    for (const Case& c : cases) {
        // The last entry was set up as "  Zed Farms " but is found as "Zed Farms", because the
        // list shows descriptions without their outer blanks.
        choose(QLatin1String(c.item));
        EXPECT_EQ(session->LoginDatabase, QLatin1String(c.login));
        EXPECT_EQ(session->TargetDatabase, QLatin1String(c.target));
        EXPECT_EQ(inScreen<QPushButton>(login, "btnLogin")->text(), QStringLiteral("Login ") + QLatin1String(c.login));
        EXPECT_EQ(picture(), QLatin1String(c.picture)) << c.item;
        EXPECT_EQ(border(), c.border) << c.item;
    }
}

TEST_F(DatabaseChoice, DescriptionsMatchWithoutCaseOrBlanks) {
    // This item differs from the stored "Alpha Growers" in letter case and outer blanks, yet
    // choosing it must lead to the same row and its code ABC.
    inScreen<QComboBox>(login, "ComboDatabase")->addItem(QStringLiteral(" ALPHA growers  "));
    choose(QStringLiteral(" ALPHA growers  "));
    EXPECT_EQ(session->LoginDatabase, QStringLiteral("ABC"));
    inScreen<QComboBox>(login, "ComboDatabase")->addItem(QStringLiteral("Not Listed"));
    choose(QStringLiteral("Not Listed"));
    EXPECT_EQ(session->LoginDatabase, QStringLiteral("ABC"));  // no row: the last choice stays
}

TEST_F(DatabaseChoice, LoginCountdownCountsMinutesAndEndsTheProgram) {
    // Empties the box so that only the lines of the countdown are compared below.
    inScreen<QPlainTextEdit>(login, "memMessages")->clear();
    // Each call stands for one minute. The three ticks report 2, 1 and 0 minutes, and only the one
    // that reaches 0 ends the program.
    screens->timeouts().tmrLoginTimer();
    screens->timeouts().tmrLoginTimer();
    EXPECT_EQ(terminations, 0);
    screens->timeouts().tmrLoginTimer();
    EXPECT_EQ(inScreen<QPlainTextEdit>(login, "memMessages")->toPlainText(),
              QStringLiteral("Login timeout in 2 minutes.\nLogin timeout in 1 minute.\nLogin timeout in 0 minutes."));
    EXPECT_EQ(terminations, 1);
}

TEST_F(DatabaseChoice, InactivityEndsTheProgramAfterThirtyIdlePeriods) {
    // 29 idle periods change nothing; the next one is the thirtieth and ends the program.
    for (int tick = 0; tick < 29; ++tick) screens->timeouts().tmrInactivityTimer();
    EXPECT_EQ(terminations, 0);
    screens->timeouts().tmrInactivityTimer();
    EXPECT_EQ(terminations, 1);
}

TEST_F(DatabaseChoice, SwitchedOffTimeoutsNeverEndTheProgram) {
    screens->switchTimeoutsOff();
    const QString before = inScreen<QPlainTextEdit>(login, "memMessages")->toPlainText();
    choose(QStringLiteral("Alpha Growers"));
    EXPECT_TRUE(loginCountdown()->isActive());  // the choice restarts it, but it no longer counts
    // 40 ticks are more than either limit, 3 for the login and 30 for inactivity, so a timeout
    // that still counted would show.
    for (int tick = 0; tick < 40; ++tick) {
        screens->timeouts().tmrLoginTimer();
        screens->timeouts().tmrInactivityTimer();
    }
    EXPECT_EQ(inScreen<QPlainTextEdit>(login, "memMessages")->toPlainText(), before);
    EXPECT_EQ(terminations, 0);
}

TEST_F(DatabaseChoice, SettingsButtonArmsFiveMinutes) {
    login->btnSettingsClick();
    // The countdown had not reached 5 by itself: the button sets it, which gives more time for
    // editing the settings than the login screen allows.
    EXPECT_EQ(tagOf(loginCountdown()), 5);
    EXPECT_TRUE(master->settingsHost()->isVisible());
    EXPECT_FALSE(master->loginHost()->isVisible());
    // With no default button set, Enter on the settings screen cannot press the login button of
    // the hidden host.
    EXPECT_EQ(master->defaultButton(), nullptr);
}

TEST_F(DatabaseChoice, SettingsButtonLeavesSwitchedOffTimeoutsOff) {
    // Has to come before the click, which would otherwise arm the countdown with 5 minutes; the -1
    // must win.
    screens->switchTimeoutsOff();
    login->btnSettingsClick();
    EXPECT_EQ(tagOf(loginCountdown()), -1);
    // Ten ticks are twice the five minutes the button would have armed.
    for (int tick = 0; tick < 10; ++tick) screens->timeouts().tmrLoginTimer();
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(master->settingsHost()->isVisible());
}

TEST_F(DatabaseChoice, AnEntryWithABlankDescriptionCanBeChosen) {
    login_settings::SettingsValues values;
    values.databases = {{QStringLiteral("ABC"), QStringLiteral("Alpha Growers"), {}, {}},
                        {QStringLiteral("   "), QString(), {}, {}},
                        {QStringLiteral("NONAME"), QStringLiteral("  "), {}, {}}};
    // Writes the entries to the settings file and loads them back, so they go through the same
    // trimming as saved settings.
    writeSettings(values);
    screens->frmLoginSettings()->LoadSettings();
    // Chooses a known entry first, so that a later choice without effect would leave ABC behind
    // and be noticed.
    choose(QStringLiteral("Alpha Growers"));
    ASSERT_EQ(session->LoginDatabase, QStringLiteral("ABC"));
    ASSERT_EQ(inScreen<QComboBox>(login, "ComboDatabase")->itemText(1), QString());  // saved trimmed
    // Chosen by position, because its text is empty. The result must be NONAME and not the entry
    // with a blank code, which stands before it in the file.
    inScreen<QComboBox>(login, "ComboDatabase")->setCurrentIndex(1);
    EXPECT_EQ(session->LoginDatabase, QStringLiteral("NONAME"));
    EXPECT_EQ(session->TargetDatabase, QStringLiteral("NONAME"));
    EXPECT_EQ(inScreen<QPushButton>(login, "btnLogin")->text(), QStringLiteral("Login NONAME"));
}

TEST_F(DatabaseChoice, TheExitPanelSitsTopRightAndEndsTheProgram) {
    master->resize(1366, 768);
    // Lets the layout catch up with the new size before the panel's position is read.
    QCoreApplication::processEvents();
    // The panel is 100 by 100 and touches the right edge: in a root panel 1366 wide it begins at
    // 1366 - 100 = 1266.
    EXPECT_EQ(inScreen<QFrame>(login, "PanelExit")->geometry(), QRect(login->rootPanel()->width() - 100, 0, 100, 100));
    QTest::mouseClick(inScreen<QPushButton>(login, "Panel2"), Qt::LeftButton);
    EXPECT_EQ(terminations, 1);
}
