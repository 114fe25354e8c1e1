/*
 * Plays the start-up sequence and checks what its steps change. The step number counts down from
 * 100 to -1, and one SplashTimerTimer() call handles one step. Options take effect from step 100
 * on while the splash fades in, the screens move into their hosts at 50, the splash fades out from
 * 39, and the login host appears at 20, where an automatic login is tried. The fixture tests call
 * create() first and then tick by hand, so they do not depend on real time; StartupSequence alone
 * watches the real timer.
 */
#include "support/screens_fixture.h"

#include "support/children.h"

#include "app/master.h"
#include "app/message_dialog.h"
#include "app/opacity.h"
#include "app/session.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "menu/main_menu.h"
#include "screens.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Startup = ScreensTest;

TEST_F(Startup, SplashFadesInAndOutOnTheStepTable) {
    create();
    // Opacity after each step, under the number of the step that ran. The sequence is played once
    // and then checked at its turning points.
    std::map<int, double> splash;
    std::map<int, double> login;
    while (master->startupStep() >= 0) {
        // Read before the tick, because the tick lowers the number.
        const int step = master->startupStep();
        master->SplashTimerTimer();
        splash[step] = opacityOf(child<QFrame>(master, "Splash"));
        // No opacity is negative, so -1 tells a hidden host from one that is shown but still fully
        // transparent.
        login[step] = master->loginHost()->isVisible() ? opacityOf(master->loginHost()) : -1;
    }
    EXPECT_DOUBLE_EQ(splash[76], 0);
    // The splash gains 0.05 a step from 75 on. Step 71 is the fifth, which gives 0.25; step 70
    // adds nothing, so step 61 is the fourteenth and gives 0.70.
    EXPECT_NEAR(splash[75], 0.05, 1e-9);
    EXPECT_NEAR(splash[71], 0.25, 1e-9);
    EXPECT_NEAR(splash[70], 0.25, 1e-9);  // step 70 applies DEBUG, no fade
    EXPECT_NEAR(splash[61], 0.70, 1e-9);
    EXPECT_DOUBLE_EQ(splash[41], 1.0);
    EXPECT_DOUBLE_EQ(splash[40], 1.0);
    // The splash loses 0.08 a step from 39 on. Step 28 is the twelfth, 1 - 0.96 = 0.04, and step
    // 27 would go below zero.
    EXPECT_NEAR(splash[39], 0.92, 1e-9);
    EXPECT_NEAR(splash[28], 0.04, 1e-9);
    EXPECT_DOUBLE_EQ(splash[27], 0.0);  // held at the bound
    EXPECT_EQ(login[21], -1);           // login host hidden until step 20
    EXPECT_DOUBLE_EQ(login[20], 0.0);
    // The login host gains 0.15 a step from 19 on. Step 13 is the seventh and would reach 1.05, so
    // it is held at 1.
    EXPECT_NEAR(login[19], 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(login[13], 1.0);
    EXPECT_FALSE(child<QFrame>(master, "Splash")->isVisible());
    EXPECT_EQ(master->startupStep(), -1);
    master->SplashTimerTimer();  // later ticks do nothing
    EXPECT_EQ(master->startupStep(), -1);
}

// No step may delay the first frame: the sequence's timer waits for it.
TEST(StartupSequence, StartsWithTheFirstFrameOrHalfASecondOnWithoutOne) {
    Session session;
    TMaster shown(session);
    shown.FormCreate();
    auto* timer = shown.findChild<QTimer*>(QStringLiteral("SplashTimer"));
    ASSERT_TRUE(timer);
    // 100 ms is well short of the half second after which the timer starts without a frame, so an
    // active timer here would mean that it did not wait for painting.
    QTest::qWait(100);
    EXPECT_FALSE(timer->isActive()) << "nothing painted yet";
    shown.resize(1024, 768);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer->isActive(); }, 1000));
    // This window has no screens behind it, so the sequence is stopped as soon as the timer has
    // been seen to start.
    shown.stopStartup();

    TMaster hidden(session);
    hidden.FormCreate();
    auto* late = hidden.findChild<QTimer*>(QStringLiteral("SplashTimer"));
    // Waits up to 2000 ms for a start due after half a second, which leaves room for a slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return late->isActive(); }, 2000)) << "a window never painted starts too";
    hidden.stopStartup();
}

TEST_F(Startup, ScreensMoveIntoTheirHostsAtStep50) {
    create();
    // Stops one step short to show that the move does not come early; the next call then runs step
    // 50 alone.
    runStepsTo(51);
    EXPECT_NE(screens->frmLogin()->rootPanel()->parentWidget(), master->loginHost());
    runStepsTo(50);
    EXPECT_EQ(screens->frmLogin()->rootPanel()->parentWidget(), master->loginHost());
    EXPECT_EQ(screens->frmLoginSettings()->rootPanel()->parentWidget(), master->settingsHost());
    EXPECT_EQ(screens->frmMain()->rootPanel()->parentWidget(), master->menuHost());
    EXPECT_EQ(master->defaultButton(), inScreen<QPushButton>(screens->frmLogin(), "btnLogin"));
    // Moving the screens in must not show any of them: the login host becomes visible only at step
    // 20.
    for (QFrame* host : {master->loginHost(), master->settingsHost(), master->menuHost(),
                         master->host(QStringLiteral("Master190")), master->host(QStringLiteral("Master217"))}) {
        EXPECT_FALSE(host->isVisible()) << qPrintable(host->objectName());
    }
    // focusWidget() names the child that last asked for the focus even while it is hidden, so the
    // password field can be set up before the login host appears.
    EXPECT_EQ(master->focusWidget(), inScreen<QLineEdit>(screens->frmLogin(), "edtPassword"));
}

TEST_F(Startup, EmptyOptionsChangeNothing) {
    create();
    runStepsTo(0);
    EXPECT_FALSE(master->isFullScreen());
    // A tag of -1 marks the countdown as switched off, so 0 or more means that it still counts.
    EXPECT_GE(tagOf(loginCountdown()), 0);
    EXPECT_TRUE(inScreen<QPushButton>(screens->frmMain(), "btnLogout")->isEnabled());
    EXPECT_FALSE(session->Debug);
    EXPECT_TRUE(master->loginHost()->isVisible());
}

TEST_F(Startup, EachOptionTakesEffectAtItsStep) {
    // The mixed spelling shows that options match in any letter case. Each pair of calls below
    // stops one step short and then runs the step itself, so an option that acts too early is
    // caught as well as one that does nothing.
    create(QStringLiteral("fullscreen NoTimeouts NOLOGOUT debug"));
    runStepsTo(101);
    EXPECT_FALSE(master->isFullScreen());
    runStepsTo(100);
    EXPECT_TRUE(master->isFullScreen());
    runStepsTo(91);
    EXPECT_NE(tagOf(loginCountdown()), -1);
    runStepsTo(90);
    EXPECT_EQ(tagOf(loginCountdown()), -1);
    EXPECT_EQ(tagOf(inactivityCount()), -1);
    EXPECT_FALSE(loginCountdown()->isActive());
    runStepsTo(81);
    EXPECT_TRUE(inScreen<QPushButton>(screens->frmMain(), "btnLogout")->isEnabled());
    runStepsTo(80);
    EXPECT_FALSE(inScreen<QPushButton>(screens->frmMain(), "btnLogout")->isEnabled());
    runStepsTo(71);
    EXPECT_FALSE(session->Debug);
    runStepsTo(70);
    EXPECT_TRUE(session->Debug);
    runStepsTo(20);
    // Running again does not mean counting again: the tag is still -1, and ticks are ignored while
    // it is.
    EXPECT_TRUE(loginCountdown()->isActive());  // restarted even after NOTIMEOUTS
}

TEST_F(Startup, AutoLoginNeedsEverythingFilledIn) {
    struct Case {
        const char* user;
        const char* password;
        bool database;
        bool expected;
    };
    // One complete case, then one for each thing that can be lacking. A field with only blanks
    // counts as empty.
    const Case cases[] = {
        {"super", "secret", true, true},
        {"super", "  ", true, false},
        {" ", "secret", true, false},
        {"super", "secret", false, false},
    };
    for (const Case& c : cases) {
        create(QStringLiteral("autologin"));
        // Step 60 judges the fields, so they are filled in just before it, after the steps that
        // load the settings.
        runStepsTo(61);
        TfrmLogin* login = screens->frmLogin();
        inScreen<QLineEdit>(login, "edtUsername")->setText(QLatin1String(c.user));
        inScreen<QLineEdit>(login, "edtPassword")->setText(QLatin1String(c.password));
        inScreen<QComboBox>(login, "ComboDatabase")->clear();
        if (c.database) inScreen<QComboBox>(login, "ComboDatabase")->addItem(QStringLiteral("Demo Greenhouses"));
        runStepsTo(60);
        // The button's tag carries the decision from step 60 to step 20: 1 means that a login is
        // to be tried, and step 20 sets it back to 0.
        EXPECT_EQ(tagOf(inScreen<QPushButton>(login, "btnLogin")), c.expected ? 1 : 0) << c.user << "/" << c.password;
        // Dialogs are counted from here, so those of earlier cases do not matter.
        const size_t dialogsBefore = dialogs.shown().size();
        runStepsTo(20);
        EXPECT_EQ(tagOf(inScreen<QPushButton>(login, "btnLogin")), 0);
        // Only a filled-in screen attempts the login, which fails here for want of a database.
        EXPECT_EQ(dialogs.shown().size() - dialogsBefore, c.expected ? 1u : 0u);
        EXPECT_TRUE(master->loginHost()->isVisible());
        screens.reset();
    }
}

TEST_F(Startup, AFailingStepIsNotRetried) {
    create();
    // A folder where the settings file should be: the load cannot read it.
    QFile::remove(settingsPath());
    QDir().mkpath(settingsPath());
    // The first tick runs step 100, which reads the settings. The number must drop to 99 although
    // the step throws, or the next tick would run into the same failure again.
    EXPECT_THROW(master->SplashTimerTimer(), std::exception);
    EXPECT_EQ(master->startupStep(), 99);
    QDir().rmdir(settingsPath());
}

TEST_F(Startup, ATickDuringAStepDoesNotRunASecondStep) {
    create(QStringLiteral("AUTOLOGIN"));
    runStepsTo(61);
    TfrmLogin* login = screens->frmLogin();
    inScreen<QLineEdit>(login, "edtUsername")->setText(QStringLiteral("super"));
    inScreen<QLineEdit>(login, "edtPassword")->setText(QStringLiteral("secret"));
    inScreen<QComboBox>(login, "ComboDatabase")->addItem(QStringLiteral("Demo Greenhouses"));
    runStepsTo(21);
    int tagInsideDialog = 0;
    // The failed login opens a modal dialog whose own event loop keeps timers going, so a tick can
    // arrive while step 20 is still at work. That inner tick must leave the number at 20; the
    // outer call moves it to 19 when it finishes.
    TfrmMessageDlg::setShownHook([&](TfrmMessageDlg& dialog) {
        master->SplashTimerTimer();  // as the running timer would, inside the dialog's loop
        tagInsideDialog = master->startupStep();
        dialog.accept();
    });
    master->SplashTimerTimer();  // step 20: the login fails for want of a database
    TfrmMessageDlg::setShownHook({});
    EXPECT_EQ(tagInsideDialog, 20);
    EXPECT_EQ(master->startupStep(), 19);
    EXPECT_TRUE(master->loginHost()->isVisible());
}
