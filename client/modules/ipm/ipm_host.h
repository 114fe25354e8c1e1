// Everything the IPM screen reaches outside its module: the menu connection,
// the access log, the login screen's inactivity count and version, the way
// back to the menu. One place, so the screen names no other screen.
#pragma once

#include <QString>

class QFrame;
class QPushButton;
class RemoteConnection;

namespace ipm_host {

// The connection every module reads and writes through.
RemoteConnection& connection();
// Writes an access-log entry for module 2217 with processing time 0; raises
// the call's error.
void logAccess(const QString& action);
void restartInactivity();
void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost);

}  // namespace ipm_host
