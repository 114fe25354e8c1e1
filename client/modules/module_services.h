// What a module screen may use of the rest of the program. The launcher
// hands one to the screen's constructor; it outlives the screen.
#pragma once

#include "remote/write_key.h"

#include <QString>

class QPushButton;
class RemoteConnection;
struct Session;

class ModuleServices {
public:
    virtual ~ModuleServices() = default;

    // The logged-in user's state.
    virtual Session& session() = 0;
    // The menu connection, which every provider call of a module goes through.
    virtual RemoteConnection& connection() = 0;
    // Writes an access-log entry for the user; when the call fails, asks
    // "Connection Error ... Would you like to continue?", and Cancel ends the
    // program at once. `key` is the user action's, the same for every repeat
    // of it, so that an entry whose answer was lost is not written twice.
    virtual void logAccess(int module, const QString& action, int processTime, const remote::WriteKey& key) = 0;
    // An entry that is a user action of its own.
    void logAccess(int module, const QString& action, int processTime) {
        logAccess(module, action, processTime, remote::WriteKey::make());
    }
    // Begins the login screen's inactivity interval again.
    virtual void restartInactivityCount() = 0;
    // The switch from this module's host to the main menu, with the caption
    // rule and "Loading..." on the given button while it runs.
    virtual void returnToMainMenu(QPushButton* mainMenuButton) = 0;
    // The window caption: application title, login database, then `text`.
    virtual void showCaption(const QString& text) = 0;
};
