// The whole program's screens, created as at start-up, with the start-up
// timer stopped so a test drives the steps itself.
#pragma once

#include "app/master.h"
#include "app/platform.h"
#include "login/login_settings_screen.h"
#include "support/dialog_answers.h"
#include "screens.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        platform::setTerminateHandler([this] { ++terminations; });
    }
    ~ScreensTest() override { platform::setTerminateHandler({}); }
    void TearDown() override { screens.reset(); }

    static void writeSettings(const QString& defaults) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        QFile file(documents + QStringLiteral("/UlmiraTablet.ini"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QStringLiteral("[Defaults]\n%1\n").arg(defaults).toUtf8());
    }

    void create(const QString& launchOptions = {}) {
        writeSettings(QStringLiteral("Parameters=") + launchOptions);
        screens = std::make_unique<Screens>();
        master = screens->master();
        master->SplashTimer->stop();
        master->resize(1024, 768);
        master->show();
        // The loaded settings carry the same text once the load reads the file.
        screens->frmLoginSettings()->edtParameters->setText(launchOptions);
    }

    // Runs the start-up steps down to and including `last`.
    void runStepsTo(int last) {
        while (master->SplashTimerTag >= last) master->SplashTimerTimer();
    }

    DialogAnswers dialogs;  // every dialog is answered, Ok unless a test queues otherwise
    int terminations = 0;   // ends of the program, observed instead of performed
    std::unique_ptr<Screens> screens;
    TMaster* master = nullptr;
};
