// The program's composition root: owns the services the screens share,
// creates the screens in their fixed order with the services they need, and
// answers the start-up sequence. The login settings screen and the menu,
// which the first frames do not show, are made on their first use.
#pragma once

#include "app/session.h"
#include "app/startup_client.h"
#include "login/login_settings.h"
#include "login/login_timeouts.h"
#include "modules/module_registry.h"
#include "remote/connection.h"

#include <memory>

namespace offline {
class Service;
}

class TMaster;
class TfrmLogin;
class TfrmLoginSettings;
class TfrmMain;

// Every module the program offers, in the order the auto-login tests them.
ModuleRegistry registeredModules();

class Screens : public StartupClient {
public:
    explicit Screens(const ModuleRegistry& modules = registeredModules());
    ~Screens() override;

    Session& session() { return session_; }
    LoginSettings& settings() { return settings_; }
    LoginTimeouts& timeouts() { return timeouts_; }

    TMaster* master() const { return master_.get(); }
    TfrmLoginSettings* frmLoginSettings();
    TfrmLogin* frmLogin() const { return login_.get(); }
    TfrmMain* frmMain();
    // The offline queue once the settings have turned it on (or an earlier
    // run left writes to send); null otherwise.
    offline::Service* offline() const { return offline_.get(); }

    // Ends the sessions of the login and the menu connections on the server.
    void endSessions();

    void loadSettings() override;
    QString launchOptions() const override;
    void switchTimeoutsOff() override;
    void disableLogout() override;
    bool loginFilledIn() const override;
    QPushButton* loginButton() const override;
    bool runLogin() override;
    void restartLoginCountdown() override;
    void restartInactivityCount() override;
    int messageLineCount() const override;
    void showVersion() override;
    void focusPassword() override;
    void showCapsLock(bool on) override;

private:
    class Handover;
    void startOffline();
    void offlineLogin();

    // The services, before the screens that use them.
    const ModuleRegistry modules_;
    Session session_;
    LoginSettings settings_;
    LoginTimeouts timeouts_;
    RemoteConnection menuConnection_;
    std::unique_ptr<offline::Service> offline_;
    std::unique_ptr<Handover> handover_;

    std::unique_ptr<TMaster> master_;
    std::unique_ptr<TfrmLoginSettings> loginSettings_;
    std::unique_ptr<TfrmLogin> login_;
    std::unique_ptr<TfrmMain> mainMenu_;
};
