#include "app/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <X11/XKBlib.h>

namespace platform {

bool openUri(const QString& uri) { return QDesktopServices::openUrl(QUrl(uri)); }

bool capsLockOn() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return false;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &indicators) != Success) return false;
    return (indicators & 1u) != 0;  // indicator 0 is Caps Lock on every XKB keymap in use
}

}  // namespace platform
