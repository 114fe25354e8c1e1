/*
 * Gives the program its desktop and machine services, mostly by handing the request to Qt. Caps
 * Lock is read from the X server through Xkb, and ending the process goes through a handler that
 * can be replaced, the one state kept here.
 */
#include "app/platform.h"

#include "app/build_settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <X11/XKBlib.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace platform {
namespace {

std::function<void()>& terminateHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

// With a handler set this returns to the caller; otherwise _exit() ends the process at once,
// without running destructors or atexit functions.
void terminateNow() {
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    ::_exit(0);
}

void setTerminateHandler(std::function<void()> handler) { terminateHandler() = std::move(handler); }

bool startDetached(const QString& program, const QStringList& arguments) {
    // An empty result means no such executable was found, and nothing is started.
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) return false;
    return QProcess::startDetached(found, arguments);
}

bool openUri(const QString& uri) { return QDesktopServices::openUrl(QUrl(uri)); }

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString picturesFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

QString computerName() {
    // The variable wins over the host name; set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("COMPUTERNAME");
    return fromEnvironment.isEmpty() ? QSysInfo::machineHostName() : fromEnvironment;
}

QString versionText() { return build_settings::version(); }

QDateTime executableModified() { return QFileInfo(QCoreApplication::applicationFilePath()).lastModified(); }

bool capsLockOn() {
    // Null when Qt does not run on X11, and Caps Lock then reads as off.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return false;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &indicators) != Success) return false;
    return (indicators & 1u) != 0;  // indicator 0 is Caps Lock on every XKB keymap in use
}

// Only differences between two calls mean anything; changes to the wall clock do not affect them.
std::int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
