// What the provisioning command does to a settings file, one function a command.
// Each one reads the file whole and, when it changes something, saves it
// through the same load and save as the settings screen.
#pragma once

#include "login/settings/settings_store.h"

#include <QString>
#include <QTextStream>

#include <optional>
#include <stdexcept>

namespace settings_tool {

// A command that cannot be carried out; the file is unchanged.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value on the command line that the settings must not hold; nothing is read or written.
class ValueError : public CommandError {
public:
    using CommandError::CommandError;
};

// Each throws ValueError naming what is wrong.
// A server as the login takes it: empty, a host, or a host and a port 1 to 65535.
void checkServerAddress(const QString& what, const QString& address);
// A database code: not empty, no blank and no comma.
void checkDatabaseCode(const QString& code);
void checkPassword(const QString& password);

struct DefaultsChange {
    std::optional<QString> username;
    std::optional<QString> database;
    std::optional<QString> parameters;
    std::optional<QString> serverOne;
    std::optional<QString> serverTwo;
    // How the tablet reaches the server; the CA as the PEM file's text.
    std::optional<login_settings::TransportSettings::Trust> trust;
    QByteArray caCertificates;
    std::optional<bool> offline;  // keep writes on the tablet while the server cannot be reached
};

// Throws CommandError when the file does not exist.
void show(const QString& path, bool revealPassword, QTextStream& out);
void setDefaults(const QString& path, const DefaultsChange& change);
void setPassword(const QString& path, const QString& password);
// The site's own transport password, and its user when given.
void setTransportPassword(const QString& path, const std::optional<QString>& user, const QString& password);
// Replaces the entry with the same code (upper-cased, as the settings screen
// stores codes), else adds one at the end.
void addDatabase(const QString& path, login_settings::DatabaseEntry entry);
void removeDatabase(const QString& path, const QString& code);

}  // namespace settings_tool
