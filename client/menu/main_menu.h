// The user's menu of modules, built from the server, with the module
// launcher and the logout.
#pragma once

#include "app/hosted_screen.h"
#include "login/main_menu_access.h"
#include "remote/connection.h"
#include "remote/row_set.h"
#include "remote/server_methods.h"

#include <QFrame>
#include <QWidget>

#include <array>
#include <memory>

class LoginSettings;
class LoginTimeouts;
class ModuleLauncher;
class ModuleRegistry;
class ModuleScreen;
class QPushButton;
class LoginAccess;
class Shell;
struct Session;

class TfrmMain : public QWidget, public HostedScreen, public MainMenuAccess {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    static constexpr int kButtonsPerColumn = 12;

    TfrmMain(Shell& shell, Session& session, LoginAccess& login, const LoginSettings& settings, LoginTimeouts& timeouts,
             RemoteConnection& connection);
    ~TfrmMain() override;

    RemoteConnection& SQLConnection1;  // the menu connection, which every module reads through
    RowSet ClientDataSet1{SQLConnection1};
    std::unique_ptr<TServerMethods1Client> aClient;

    // Creates the modules' hosts; a menu row opens a module only when its
    // number is registered here.
    void setModules(const ModuleRegistry& registry);
    // The module's screen once it has been opened, else null.
    ModuleScreen* moduleScreen(int number) const;

    void FormCreate();
    // "NOLOGOUT": no logout button.
    void disableLogout();
    void btnTitle7Click() override;
    void btn11Click(QObject* sender);
    void FormShow() override;
    void btnLogoutClick();
    // ULMIRA_LogAccess for the user on the menu connection; a failure asks
    // whether to continue, and Cancel ends the program at once.
    void logAccess(int module, const QString& action, int processTime, const remote::WriteKey& key);
    // The way back to the login screen from the menu or any module, as the
    // logout button takes it; also when the session has ended.
    void returnToLogin();
    void restartInactivityCount();
    void Panel_frmMainResize();
    void FormResize();

    QPushButton* logoutButton() const override { return btnLogout; }
    QPushButton* settingsButton() const override { return btnSettings; }
    QWidget* rootPanel() const override { return Panel_frmMain; }
    void escapePressed() override { btnLogoutClick(); }

signals:
    // Back at the login: the user has logged out, or his session ended.
    void returnedToLogin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* Panel_frmMain = nullptr;
    std::array<QFrame*, kColumns> Panels{};          // Panel1 ... Panel7
    std::array<QPushButton*, kColumns> btnTitles{};  // btnTitle1, btnTitle2, BtnTitle3, ... btnTitle7
    std::array<std::array<QPushButton*, kButtonsPerColumn>, kColumns> moduleButtons{};  // btn11 ... btn7c
    QPushButton* btnLogout = nullptr;
    QPushButton* btnSettings = nullptr;

    void buildControls();
    void resetGrid();
    void fillGrid();
    int visibleColumns() const;

    Shell& shell_;
    Session& session_;
    LoginAccess& login_;
    const LoginSettings& settings_;
    LoginTimeouts& timeouts_;
    std::unique_ptr<ModuleLauncher> modules_;
};
