// Grabs the screens to PNG for a person to look at: set ULMIRA_SCREENSHOT_DIR.
#include "support/screens_fixture.h"

#include "app/master.h"
#include "app/message_dialog.h"
#include "login/login_screen.h"
#include "screens.h"

#include <QDir>
#include <QPixmap>

namespace {

// Fixture that builds no screens itself: each test calls create(), because the tests need
// different settings and one of them needs two start-ups.
class Screenshots : public ScreensTest {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
        // GTEST_SKIP() leaves SetUp() and keeps the test body from running, so without a folder no
        // screen is built.
        if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
        QDir().mkpath(folder);
    }
    void save(const QString& name) {
        // A failed ASSERT leaves only save(); the calling test goes on to its next picture.
        ASSERT_TRUE(master->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    QString folder;
};

}  // namespace

TEST_F(Screenshots, StartUp) {
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        // The steps only count down and the splash has gone by step 0, so each size needs a
        // start-up of its own.
        create();
        master->resize(size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // Step 40 is the last one with the splash fully opaque; its fade-out begins at 39.
        runStepsTo(40);
        save(QStringLiteral("splash") + suffix);
        runStepsTo(0);
        save(QStringLiteral("login") + suffix);
        screens.reset();
    }
}

TEST_F(Screenshots, LoginSettingsAndDialog) {
    login_settings::SettingsValues values;
    values.username = QStringLiteral("super");
    values.password = QStringLiteral("green-thumb");
    values.database = QStringLiteral("DEF");
    values.parameters = QStringLiteral("FULLSCREEN");
    values.relvaneOne = QStringLiteral("relvane1.example:56565");
    values.relvaneTwo = QStringLiteral("relvane2.example:56565");
    values.databases = {{QStringLiteral("DEMO"), QStringLiteral("Demo Greenhouses"), {}, {}},
                        {QStringLiteral("DEF"), QStringLiteral("Delta Farms"), {}, {}},
                        {QStringLiteral("ABC"), QStringLiteral("Alpha Growers Wholesale Division"), {}, {}}};
    create(values);
    master->resize(1024, 768);
    runStepsTo(0);
    // A start-up step can change the window's size, as going full screen does, so the size is set
    // again before the picture.
    master->resize(1024, 768);
    save(QStringLiteral("login_filled_1024x768"));
    screens->frmLogin()->btnSettingsClick();
    save(QStringLiteral("settings_1024x768"));
    master->resize(1920, 1080);
    save(QStringLiteral("settings_1920x1080"));
    // ShowMessageDialog() waits for the dialog to close, so the picture is taken in the hook, and
    // accept() ends the wait.
    TfrmMessageDlg::setShownHook([this](TfrmMessageDlg& dialog) {
        dialog.grab().save(folder + QStringLiteral("/dialog.png"));
        dialog.accept();
    });
    ShowMessageDialog(QStringLiteral("DEF Login Unsuccessful"),
                      QStringLiteral("Could not login to the DEF database using the username/password credentials "
                                     "provided.\n\nTry again?"));
    TfrmMessageDlg::setShownHook({});
}
