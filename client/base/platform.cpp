/*
 * Wraps the process, folder and clock services the client uses. Ending the program runs through
 * two replaceable slots: terminateNow calls the handler when one is set and then returns to its
 * caller, otherwise it runs the last step and leaves with _exit, which skips destructors and
 * atexit functions.
 */
#include "base/platform.h"

#include "base/build_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <chrono>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace platform {
namespace {

// A function-local static is built on first use, so the slot can be set even during the static
// initialisation of another file.
std::function<void()>& terminateHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void()>& lastStep() {
    static std::function<void()> step;
    return step;
}

}  // namespace

void terminateNow() {
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    runLastStep();
    ::_exit(0);
}

void runLastStep() {
    // The slot is emptied before the step runs, so a second call, even one made by the step
    // itself, does nothing.
    const std::function<void()> step = std::exchange(lastStep(), {});
    if (!step) return;
    // An exception must not escape here, or terminateNow would not reach _exit.
    try {
        step();
    } catch (...) {
    }
}

void setTerminateHandler(std::function<void()> handler) { terminateHandler() = std::move(handler); }

void setLastStep(std::function<void()> step) { lastStep() = std::move(step); }

bool startDetached(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) return false;
    return QProcess::startDetached(found, arguments);
}

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString picturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

QString computerName() {
    const QString fromEnvironment = qEnvironmentVariable("COMPUTERNAME");
    // An empty COMPUTERNAME is treated like an unset one.
    return fromEnvironment.isEmpty() ? QSysInfo::machineHostName() : fromEnvironment;
}

QString versionText() { return build_settings::version(); }

QDateTime executableModified() { return QFileInfo(QCoreApplication::applicationFilePath()).lastModified(); }

std::int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
