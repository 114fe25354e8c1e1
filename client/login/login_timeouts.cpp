/*
 * Ends the program by means of two repeating timers whose tags hold the periods left, at first 3
 * minutes for the login and 30 for inactivity. Each tick takes one off, and reaching zero
 * terminates the process at once. A restart begins the current period afresh but leaves the tag
 * alone; only arming for the settings sets a new count. A negative tag means switched off.
 */
#include "login/login_timeouts.h"

#include "app/tag.h"
#include "base/platform.h"

#include <QTimer>

namespace {

constexpr int kPeriodMs = 60000;
constexpr int kPeriodDuringLoginMs = 600000;
constexpr int kIdlePeriods = 30;
constexpr int kLoginMinutes = 3;
constexpr int kSettingsMinutes = 5;
constexpr int kSwitchedOff = -1;

QTimer* makeTimer(QObject* parent, const QString& name, int count) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(kPeriodMs);
    setTag(timer, count);
    return timer;
}

void restart(QTimer* timer) {
    timer->stop();
    timer->start();
}

}  // namespace

LoginTimeouts::LoginTimeouts() {
    setObjectName(QStringLiteral("loginTimeouts"));
    tmrInactivity = makeTimer(this, QStringLiteral("tmrInactivity"), kIdlePeriods);
    tmrLogin = makeTimer(this, QStringLiteral("tmrLogin"), kLoginMinutes);
    connect(tmrLogin, &QTimer::timeout, this, &LoginTimeouts::tmrLoginTimer);
    connect(tmrInactivity, &QTimer::timeout, this, &LoginTimeouts::tmrInactivityTimer);
    tmrInactivity->start();
    tmrLogin->start();
}

void LoginTimeouts::restartLoginCountdown() { restart(tmrLogin); }

void LoginTimeouts::resumeLoginCountdown() {
    if (tagOf(tmrLogin) >= 0) restartLoginCountdown();
}

void LoginTimeouts::armSettingsCountdown() {
    // Switched-off time-outs stay off: a count of 5 would end the program.
    if (tagOf(tmrLogin) < 0) return;
    setTag(tmrLogin, kSettingsMinutes);
    restartLoginCountdown();
}

void LoginTimeouts::restartInactivityCount() { restart(tmrInactivity); }

void LoginTimeouts::pauseForLogin() {
    tmrLogin->stop();
    if (tagOf(tmrInactivity) > 0) {
        tmrInactivity->stop();
        // start() with an argument also changes the interval, so later restarts of this timer keep
        // the ten-minute period.
        tmrInactivity->start(kPeriodDuringLoginMs);
    }
}

void LoginTimeouts::switchOff() {
    for (QTimer* timer : {tmrLogin, tmrInactivity}) {
        timer->stop();
        // At -1 both tick handlers do nothing, so even a timer that is started again cannot end
        // the program.
        setTag(timer, kSwitchedOff);
    }
}

void LoginTimeouts::tmrLoginTimer() {
    int count = tagOf(tmrLogin);
    if (count < 0) return;
    setTag(tmrLogin, --count);
    // From 3 the signal carries 2, 1 and 0, and the 0 goes out before the process ends.
    emit loginCountdownTicked(count);
    if (count == 0) platform::terminateNow();
}

void LoginTimeouts::tmrInactivityTimer() {
    int count = tagOf(tmrInactivity);
    if (count > 0) setTag(tmrInactivity, --count);
    if (count == 0) platform::terminateNow();
}
