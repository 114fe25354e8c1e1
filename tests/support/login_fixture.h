// Screens logging in against the real server on a free loopback port.
#pragma once

#include "support/screens_fixture.h"

#include "running_server.h"

#include <memory>

class LoginTest : public ScreensTest {
protected:
    LoginTest();

    // Settings with one entry for the served database and server one on it.
    login_settings::SettingsValues settingsFor(int port) const;
    // Creates the screens, runs the start-up to its end and fills the login.
    void startAndFill(const login_settings::SettingsValues& values, const QString& user, const QString& password);
    // Creates the screens with SUPER's login stored and these launch options;
    // the start-up steps are left to the test.
    void createWithStoredLogin(const QString& launchOptions);
    bool attemptLogin();
    int closedPort() const;

    std::unique_ptr<server_test::RunningServer> server = std::make_unique<server_test::RunningServer>();
};
