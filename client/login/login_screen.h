// The login screen: database, user name, password, and the login flow.
#pragma once

#include "app/hosted_screen.h"
#include "login/login_access.h"
#include "login/login_flow.h"
#include "remote/connection.h"
#include "remote/server_methods.h"

#include <QWidget>

#include <functional>
#include <memory>

class LoginSettings;
class LoginTimeouts;
class MainMenuAccess;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Shell;
struct Session;

class TfrmLogin : public QWidget, public HostedScreen, public LoginAccess {
    Q_OBJECT
public:
    TfrmLogin(Shell& shell, Session& session, LoginSettings& settings, LoginTimeouts& timeouts);
    ~TfrmLogin() override;

    // The menu is made when a login first hands over to it.
    void setMainMenu(std::function<MainMenuAccess*()> menu) { menu_ = std::move(menu); }

    void FormCreate();
    // User name, password and database filled in and the login button enabled.
    bool filledIn() const;
    // Lines of the message box.
    int messageLineCount() const;
    void focusPassword();
    void showCapsLock(bool on);
    // Runs the login; true when it ended logged in. A trigger that arrives
    // while a login runs is ignored.
    bool btnLoginClick();
    void btnSettingsClick();
    void btnKeyboardClick();
    void Panel2Click();
    void Panel_frmLoginResize();
    void ComboDatabaseChange();
    void ShowVersion();
    // Back from the login settings: the login button and the password box.
    void returnFromSettings();

    static QString GetAppVersionStr();
    static QDateTime GetAppRevision();

    const RemoteConnection& loginConnection() const override;
    QString typedPassword() const override;
    QString versionText() const override { return aVersion; }
    QPushButton* loginButton() const override { return btnLogin; }
    QWidget* passwordBox() const override;
    void endSession() override { SQLC1.end(); }

    QWidget* rootPanel() const override;
    void escapePressed() override {}

signals:
    void settingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RemoteConnection SQLC1;  // the login connection
    std::unique_ptr<TServerMethods1Client> aClient;
    QString aVersion;

    QFrame* Panel_frmLogin = nullptr;
    QFrame* pnlShadow = nullptr;
    QLabel* LoginImage = nullptr;
    QFrame* pnlLogin = nullptr;
    QLabel* lblDatabase = nullptr;
    QComboBox* ComboDatabase = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lblCAPS = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnSettings = nullptr;
    QPlainTextEdit* memMessages = nullptr;
    QFrame* PanelExit = nullptr;
    QPushButton* Panel2 = nullptr;  // the exit "X"

    void buildControls();
    void showSettings();
    // The login's steps, in order.
    bool login();
    void beginAttempt();
    bool inputsComplete();
    bool connectOrExplain();
    void setTransport();
    bool connectToServers(bool* untrusted);
    LoginIdentity identify() const;
    QString authenticate(const LoginIdentity& identity);
    bool logLogin(const LoginIdentity& identity, std::int64_t start);
    void handOver();
    void showCaption(const QString& caption);
    bool askAgain(const QString& title, const QString& text);

    Shell& shell_;
    Session& session_;
    LoginSettings& settings_;
    LoginTimeouts& timeouts_;
    std::function<MainMenuAccess*()> menu_;
    bool loggingIn_ = false;
};
