// What the program needs of the desktop session.
#pragma once

#include <QString>

namespace platform {

// Opens a URI with the desktop's handler; false when nothing handles it.
bool openUri(const QString& uri);

// Caps Lock state; false where it cannot be read (any platform but xcb).
bool capsLockOn();

}  // namespace platform
