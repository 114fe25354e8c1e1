// Everything the Labour Manager takes from the rest of the program, in one
// place: the logged-in user, the menu connection, the stored list filter, the
// way back to the menu and the on-screen keyboard.
#pragma once

#include <QString>

class QPushButton;
class RemoteConnection;

namespace labour_services {

RemoteConnection& connection();
QString username();
QString targetDatabase();
bool debug();

void storeWorkerList(int filter);
void returnToMenu(QPushButton* mainMenuButton);
void showKeyboard();

}  // namespace labour_services
