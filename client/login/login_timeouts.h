// The two time-outs that end the program: the login countdown (minutes left
// to log in, shown on the login screen) and the inactivity count (idle
// periods). Switched off, they never end it.
#pragma once

#include <QObject>

class QTimer;

class LoginTimeouts : public QObject {
    Q_OBJECT
public:
    LoginTimeouts();

    void restartLoginCountdown();
    // Restarts the login countdown unless the time-outs are switched off.
    void resumeLoginCountdown();
    // Five minutes for the login settings, unless switched off.
    void armSettingsCountdown();
    void restartInactivityCount();
    // While a login runs: no countdown, and a longer idle period.
    void pauseForLogin();
    // "NOTIMEOUTS"
    void switchOff();

    // One period of each timer.
    void tmrLoginTimer();
    void tmrInactivityTimer();

signals:
    void loginCountdownTicked(int minutesLeft);

private:
    QTimer* tmrInactivity = nullptr;
    QTimer* tmrLogin = nullptr;
};
