// Every screen state a person meets, at the two sizes tablets run at: no
// caption cut, nothing outside its window, no two controls run together.
// With ULMIRA_SCREENSHOT_DIR set, each state is also saved as a PNG to look at.
#include "support/children.h"
#include "support/layout_checks.h"
#include "support/screens_fixture.h"

#include "app/errors/error_dialogs.h"
#include "app/master.h"
#include "app/message_dialog.h"
#include "login/login_screen.h"
#include "screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include <functional>

namespace {

const QSize kSizes[] = {{1024, 768}, {1920, 1080}};

// Fixture with a filled-in login form, so that the layout is checked with real texts in the
// fields. look() checks one window, and lookAtDialog() calls it from inside a modal dialog.
class ReadableScreens : public ScreensTest {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
        // Without the variable `folder` stays empty: the layout is still checked, but no picture
        // is written.
        if (!folder.isEmpty()) QDir().mkpath(folder);
        login_settings::SettingsValues values;
        values.username = QStringLiteral("super");
        values.password = QStringLiteral("green-thumb");
        values.database = QStringLiteral("DEMOTRAIN");
        values.relvaneOne = QStringLiteral("relvane1.example:56565");
        values.relvaneTwo = QStringLiteral("relvane2.example:56565");
        values.databases = {{QStringLiteral("DEMO"), QStringLiteral("Demo Greenhouses"), {}, {}},
                            {QStringLiteral("DEMOTRAIN"), QStringLiteral("Training Range"), {}, {}},
                            {QStringLiteral("ABC"), QStringLiteral("Alpha Growers Wholesale Division"), {}, {}}};
        create(values);
        // By step 0 the screens sit in their hosts and the login host has faded in, so no look
        // catches a half-transparent state.
        runStepsTo(0);
    }

    // Checks what `window` shows now and saves it under `name`.
    void look(QWidget* window, const QString& name) {
        // A resize or a new caption can leave layout work in the event queue. Unless it is handled
        // first, the check could measure the old geometry.
        QCoreApplication::processEvents();
        const QStringList faults = layoutFaults(window);
        // Joins the faults into one message. EXPECT does not stop the test, so the remaining sizes
        // and captions are still looked at.
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(name) << ": " << qPrintable(faults.join(QStringLiteral("; ")));
        if (!folder.isEmpty()) {
            EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }

    // Looks at a dialog while it is shown, then closes it.
    void lookAtDialog(const QString& name, const std::function<void()>& show) {
        // show() returns only after the dialog has closed, so the look has to happen in the hook,
        // and the click on ButtonOk is what lets show() return.
        TfrmMessageDlg::setShownHook([&](TfrmMessageDlg& dialog) {
            look(&dialog, name);
            child<QPushButton>(&dialog, "ButtonOk")->click();
        });
        show();
        // The hook refers to this call's `name`, so it is cleared before the call ends.
        TfrmMessageDlg::setShownHook({});
    }

    // A size of 1024 by 768 gives "_1024x768", which keeps the pictures of the two sizes from
    // overwriting each other.
    static QString suffix(QSize size) { return QStringLiteral("_%1x%2").arg(size.width()).arg(size.height()); }

    QString folder;
};

}  // namespace

TEST_F(ReadableScreens, LoginInEveryCaptionState) {
    QPushButton* login = inScreen<QPushButton>(screens->frmLogin(), "btnLogin");
    for (const QSize size : kSizes) {
        master->resize(size);
        // The captions are set by hand, so the passing phases of a login can be looked at without
        // running one.
        for (const QString& caption :
             {QStringLiteral("Login DEMOTRAIN"), QStringLiteral("Connecting..."), QStringLiteral("Redirecting..."),
              QStringLiteral("Authenticating..."), QStringLiteral("Loading...")}) {
            login->setText(caption);
            // Dots are dropped and blanks become underscores in the file name: "Login DEMOTRAIN"
            // at 1024 by 768 is saved as "login_Login_DEMOTRAIN_1024x768.png", and "Connecting..."
            // as "login_Connecting_1024x768.png".
            look(master, QStringLiteral("login_") + QString(caption).remove(QLatin1Char('.')).replace(u' ', u'_') +
                             suffix(size));
        }
    }
}

TEST_F(ReadableScreens, SettingsScreen) {
    // Runs the button's handler directly; the settings host then stays up for both sizes.
    screens->frmLogin()->btnSettingsClick();
    for (const QSize size : kSizes) {
        master->resize(size);
        look(master, QStringLiteral("settings") + suffix(size));
    }
}

TEST_F(ReadableScreens, MessageDialogs) {
    lookAtDialog(QStringLiteral("dialog_question"), [] {
        ShowMessageDialog(QStringLiteral("DEMO Login Unsuccessful"),
                          QStringLiteral("Could not login to the DEMO database using the username/password "
                                         "credentials provided.\n\nTry again?"));
    });
    // The false hides Cancel, so this look covers the layout with a single button.
    lookAtDialog(QStringLiteral("dialog_notice"),
                 [] { ShowMessageDialog(QStringLiteral("Ulmira"), QStringLiteral("Invalid Date."), false); });
    lookAtDialog(QStringLiteral("dialog_unexpected_error"), [] {
        errors::ErrorInfo info;
        info.className = QStringLiteral("std::runtime_error");
        info.message = QStringLiteral("Error notification generated.");
        info.trackingId = QStringLiteral("0A1B2C3D");
        errors::showUnexpectedError(info, QStringLiteral("DEMO/SUPER"));
    });
}
