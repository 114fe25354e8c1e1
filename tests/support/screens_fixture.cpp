/*
 * Each test starts without a settings file and with a handler that counts terminations. create()
 * writes the settings before it builds the screens, then stops the start-up timer before showing
 * the window, so no step runs by itself. The master and session pointers belong to the screens and
 * end with them.
 */
#include "support/screens_fixture.h"

#include "app/master.h"
#include "base/platform.h"
#include "login/settings/settings_file.h"
#include "support/children.h"

#include <QDir>
#include <QFile>
#include <QTimer>

ScreensTest::ScreensTest() {
    platform::setTerminateHandler([this] { ++terminations; });
    QFile::remove(settingsPath());
}

// The handler captures this object, so it must not outlive it.
ScreensTest::~ScreensTest() { platform::setTerminateHandler({}); }

// The screens go while the fixture's modules, dialog answers and terminate handler are still in
// place.
void ScreensTest::TearDown() { screens.reset(); }

QString ScreensTest::settingsPath() { return login_settings::settingsFilePath(); }

void ScreensTest::writeSettings(const login_settings::SettingsValues& values) {
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    login_settings::saveSettings(settingsPath(), values);
}

void ScreensTest::create(const login_settings::SettingsValues& values) {
    writeSettings(values);
    screens = std::make_unique<Screens>(modules);
    master = screens->master();
    session = &screens->session();
    master->stopStartup();
    master->resize(1024, 768);
    master->show();
}

void ScreensTest::create(const QString& launchOptions) {
    login_settings::SettingsValues values;
    values.parameters = launchOptions;
    create(values);
}

void ScreensTest::runStepsTo(int last) {
    while (master->startupStep() >= last) master->SplashTimerTimer();
}

QTimer* ScreensTest::loginCountdown() const { return child<QTimer>(&screens->timeouts(), "tmrLogin"); }

QTimer* ScreensTest::inactivityCount() const { return child<QTimer>(&screens->timeouts(), "tmrInactivity"); }
