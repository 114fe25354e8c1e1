/*
 * Passes requests on to the program's main form, master object, settings and menu. Nothing is
 * stored here, so user, database and debug flag are read afresh at each call; frmMain and Master
 * must exist before a function that uses them runs.
 */
#include "modules/labour/labour_services.h"

#include "app/master.h"
#include "app/ui_helpers.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "menu/module_frame.h"

namespace labour_services {

RemoteConnection& connection() { return frmMain->SQLConnection1; }

QString username() { return Master->Username; }

QString targetDatabase() { return Master->TargetDatabase; }

bool debug() { return Master->Debug; }

void storeWorkerList(int filter) { login_settings::writeWorkerList(login_settings::settingsFilePath(), filter); }

void returnToMenu(QPushButton* mainMenuButton) { returnToMainMenu(mainMenuButton, Master->Master190); }

void showKeyboard() { ShowOnScreenKeyboard(); }

}  // namespace labour_services
