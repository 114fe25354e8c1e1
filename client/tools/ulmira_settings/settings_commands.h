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

struct DefaultsChange {
    std::optional<QString> username;
    std::optional<QString> database;
    std::optional<QString> parameters;
    std::optional<QString> serverOne;
    std::optional<QString> serverTwo;
};

void show(const QString& path, bool revealPassword, QTextStream& out);
void setDefaults(const QString& path, const DefaultsChange& change);
void setPassword(const QString& path, const QString& password);
// Replaces the entry with the same code (upper-cased, as the settings screen
// stores codes), else adds one at the end.
void addDatabase(const QString& path, login_settings::DatabaseEntry entry);
void removeDatabase(const QString& path, const QString& code);

}  // namespace settings_tool
