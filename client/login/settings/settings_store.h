// The values the login screens keep in the settings file, and the two
// operations that move them: the load and the save of "Apply". The file is
// read whole at each call and nothing is cached between calls.
#pragma once

#include "login/settings/transport_settings.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace login_settings {

// Entries 0 to 99 are loaded; the file may hold more, which stay unseen.
inline constexpr int kMaxDatabaseEntries = 100;

// A settings value the program cannot use; the message names it.
class SettingsValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DatabaseEntry {
    QString code;
    QString description;
    QString serverOne;
    QString serverTwo;

    bool operator==(const DatabaseEntry&) const = default;
};

struct SettingsValues {
    QString username;
    QString password;  // plain; enciphered only in the file
    QString database;
    QString parameters;
    QString relvaneOne;
    QString relvaneTwo;
    std::vector<DatabaseEntry> databases;  // the database list, one row per entry
};

struct LoadedSettings : SettingsValues {
    // Not empty when the stored password could not be deciphered: the password
    // is then empty, everything else is loaded and the file is left as it is.
    QString passwordNotice;   // for the user
    QString passwordProblem;  // why, for support; never holds the key or a password
    // Section "Transport"; the save leaves it as it is.
    TransportSettings transport;
    // "Offline" of section "Defaults": writes kept on the tablet while the
    // server cannot be reached. "on" turns it on; absent, "off" or anything
    // else is off. The save leaves it as it is.
    bool offline = false;
    QString offlineProblem;  // not empty when it is neither on nor off: why
};

// Row N of `databases` holds entry N; numbers missing in the file leave blank
// rows in between. A missing file loads as all empty. Throws
// SettingsFileError when the file cannot be read and CipherKeyError when the
// settings cipher key is unusable.
LoadedSettings loadSettings(const QString& path);

// Writes the defaults unchanged (not trimmed), the password enciphered, and
// replaces the database list with the rows whose code is not blank, cells
// trimmed, numbered from 0 without gaps; with `transport`, what it changes of
// the section "Transport". Everything else in the file stays. Nothing is
// written when anything fails.
void saveSettings(const QString& path, const SettingsValues& values, const TransportChange* transport = nullptr);

// Sets "Offline" to "on" or "off"; everything else in the file stays.
void writeOffline(const QString& path, bool on);

// The Labour Manager's worker filter ("Defaults-190-Labour", "WorkerList");
// missing or empty reads as 0, text that is not a number throws SettingsValueError.
int readWorkerList(const QString& path);
void writeWorkerList(const QString& path, int filter);

}  // namespace login_settings
