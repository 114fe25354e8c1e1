#pragma once

#include <QString>

class QPushButton;

// What the start-up sequence and the window-wide keys ask of the login side.
// The program's composition root implements it over the real screens.
class StartupClient {
public:
    virtual ~StartupClient() = default;

    virtual void loadSettings() = 0;            // fills the settings and login screens
    virtual QString launchOptions() const = 0;  // the loaded "Parameters" text, as edited
    virtual void switchTimeoutsOff() = 0;       // "NOTIMEOUTS"
    virtual void disableLogout() = 0;           // "NOLOGOUT"

    // User name, password and database filled in and the login button enabled.
    virtual bool loginFilledIn() const = 0;
    virtual QPushButton* loginButton() const = 0;
    // Runs the login action; true when it ended logged in.
    virtual bool runLogin() = 0;
    virtual void restartLoginCountdown() = 0;
    virtual void restartInactivityCount() = 0;

    virtual int messageLineCount() const = 0;
    virtual void showVersion() = 0;
    virtual void focusPassword() = 0;
    virtual void showCapsLock(bool on) = 0;
};
