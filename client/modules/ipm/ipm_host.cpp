/*
 * Forwards to the global main form, login form and menu, all of which must exist before a call.
 */
#include "modules/ipm/ipm_host.h"

#include "app/master.h"
#include "login/login_screen.h"
#include "menu/main_menu.h"
#include "menu/module_frame.h"

namespace ipm_host {

RemoteConnection& connection() { return frmMain->SQLConnection1; }

void logAccess(const QString& action) {
    frmMain->aClient->ULMIRA_LogAccess(Master->Username, 2217, action, QStringLiteral("UT/") + frmLogin->aVersion, 0);
}

void restartInactivity() { frmLogin->restartInactivityCount(); }

// The leading :: picks the global function; without it the call would find this one and recurse
// without end.
void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost) { ::returnToMainMenu(mainMenuButton, moduleHost); }

}  // namespace ipm_host
