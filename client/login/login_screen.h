// The login screen: database, user name, password, and the login flow.
#pragma once

#include "app/hosted_screen.h"
#include "login/login_access.h"
#include "login/login_flow.h"
#include "remote/connection.h"
#include "remote/server_methods.h"

#include <QWidget>

#include <memory>

class MainMenuAccess;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TfrmLoginSettings;

class TfrmLogin : public QWidget, public HostedScreen, public LoginAccess {
    Q_OBJECT
public:
    TfrmLogin();
    ~TfrmLogin() override;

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
    QTimer* tmrInactivity = nullptr;
    QTimer* tmrLogin = nullptr;

    RemoteConnection SQLC1;  // the login connection
    std::unique_ptr<TServerMethods1Client> aClient;
    QString aVersion;
    QString srvstr;  // the central server list of the last version check

    void setSettingsScreen(TfrmLoginSettings* settings) { settings_ = settings; }
    void setMainMenu(MainMenuAccess* menu) { menu_ = menu; }

    void FormCreate();
    // Runs the login; true when it ended logged in. A trigger that arrives
    // while a login runs is ignored.
    bool btnLoginClick();
    void btnSettingsClick();
    void btnKeyboardClick();
    void Panel2Click();
    void Panel_frmLoginResize();
    void ComboDatabaseChange();
    void tmrLoginTimer();
    void tmrInactivityTimer();
    void ShowVersion();

    static QString GetAppVersionStr();
    static QDateTime GetAppRevision();

    void restartLoginCountdown();
    void restartInactivityCount() override;

    QString loginHost() const override;
    QString loginPort() const override;
    QString typedPassword() const override;
    QString versionText() const override { return aVersion; }
    QString launchOptions() const override;
    void resumeLoginCountdown() override;
    QPushButton* loginButton() const override { return btnLogin; }
    QWidget* passwordBox() const override;

    QWidget* rootPanel() const override;
    void escapePressed() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // The login's steps, in order.
    bool login();
    void beginAttempt();
    bool inputsComplete();
    void pauseTimeouts();
    bool connectOrExplain();
    bool connectToServers();
    LoginIdentity identify() const;
    QString authenticate(const LoginIdentity& identity);
    bool logLogin(const LoginIdentity& identity, std::int64_t start);
    void handOver();
    void showCaption(const QString& caption);
    bool askAgain(const QString& title, const QString& text);

    TfrmLoginSettings* settings_ = nullptr;
    MainMenuAccess* menu_ = nullptr;
    bool loggingIn_ = false;
};
