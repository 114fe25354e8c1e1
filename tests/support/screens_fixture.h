// The whole program's screens, created as at start-up from a settings file
// the test writes, with the start-up timer stopped so a test drives the steps.
#pragma once

#include "login/settings/settings_store.h"
#include "screens.h"
#include "support/dialog_answers.h"
#include "support/qt_printers.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

class QTimer;
class TMaster;
struct Session;

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest();
    ~ScreensTest() override;
    void TearDown() override;

    static QString settingsPath();
    // Writes the settings file the way "Apply" does.
    static void writeSettings(const login_settings::SettingsValues& values);

    void create(const login_settings::SettingsValues& values);
    void create(const QString& launchOptions = {});

    // Runs the start-up steps down to and including `last`.
    void runStepsTo(int last);

    // The login countdown ("tmrLogin") and the inactivity count ("tmrInactivity").
    QTimer* loginCountdown() const;
    QTimer* inactivityCount() const;

    ModuleRegistry modules = registeredModules();  // what `create` offers; a test may add to it
    DialogAnswers dialogs;                         // every dialog is answered, Ok unless a test queues otherwise
    int terminations = 0;                          // ends of the program, observed instead of performed
    std::unique_ptr<Screens> screens;
    TMaster* master = nullptr;
    Session* session = nullptr;
};
