#include "tools/ulmira_settings/settings_commands.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace settings_tool {
namespace {

using login_settings::DatabaseEntry;
using login_settings::LoadedSettings;

// A save would replace a stored password that could not be read; make the
// user set it again on purpose first.
LoadedSettings loadForChange(const QString& path) {
    LoadedSettings settings = login_settings::loadSettings(path);
    if (!settings.passwordNotice.isEmpty()) {
        throw CommandError(QStringLiteral("%1 Run set-password first.").arg(settings.passwordProblem).toStdString());
    }
    return settings;
}

// A fresh tablet may not have its Documents folder yet.
void save(const QString& path, const LoadedSettings& settings) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw CommandError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder).toStdString());
    }
    login_settings::saveSettings(path, settings);
}

bool sameCode(const DatabaseEntry& row, const QString& code) {
    return row.code.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0;
}

QString workerListText(const QString& path) {
    try {
        return QString::number(login_settings::readWorkerList(path));
    } catch (const login_settings::SettingsValueError& error) {
        return QString::fromStdString(error.what());
    }
}

}  // namespace

void show(const QString& path, bool revealPassword, QTextStream& out) {
    const LoadedSettings settings = login_settings::loadSettings(path);
    QString password = settings.password.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)");
    if (!settings.passwordNotice.isEmpty())
        password = QStringLiteral("(unreadable) ") + settings.passwordProblem;
    else if (revealPassword)
        password = settings.password;

    out << "Settings file: " << path << '\n'
        << "Username:      " << settings.username << '\n'
        << "Password:      " << password << '\n'
        << "Database:      " << settings.database << '\n'
        << "Parameters:    " << settings.parameters << '\n'
        << "Server one:    " << settings.relvaneOne << '\n'
        << "Server two:    " << settings.relvaneTwo << '\n'
        << "Worker list:   " << workerListText(path) << '\n'
        << "Databases:     " << settings.databases.size() << (settings.databases.size() == 1 ? " row\n" : " rows\n");
    for (size_t entry = 0; entry < settings.databases.size(); ++entry) {
        const DatabaseEntry& row = settings.databases[entry];
        out << "  " << entry << ": ";
        if (row.code.isEmpty())
            out << "(blank)\n";
        else
            out << row.code << " | " << row.description << " | " << row.serverOne << " | " << row.serverTwo << '\n';
    }
}

void setDefaults(const QString& path, const DefaultsChange& change) {
    LoadedSettings settings = loadForChange(path);
    settings.username = change.username.value_or(settings.username);
    settings.database = change.database.value_or(settings.database);
    settings.parameters = change.parameters.value_or(settings.parameters);
    settings.relvaneOne = change.serverOne.value_or(settings.relvaneOne);
    settings.relvaneTwo = change.serverTwo.value_or(settings.relvaneTwo);
    save(path, settings);
}

void setPassword(const QString& path, const QString& password) {
    LoadedSettings settings = login_settings::loadSettings(path);
    settings.password = password;
    save(path, settings);
}

void addDatabase(const QString& path, DatabaseEntry entry) {
    entry.code = entry.code.trimmed().toUpper();
    if (entry.code.isEmpty()) throw CommandError("A database entry needs a code.");
    LoadedSettings settings = loadForChange(path);
    auto& rows = settings.databases;
    const auto existing =
        std::find_if(rows.begin(), rows.end(), [&](const DatabaseEntry& row) { return sameCode(row, entry.code); });
    if (existing != rows.end()) {
        *existing = entry;
    } else {
        const auto entries =
            std::count_if(rows.begin(), rows.end(), [](const DatabaseEntry& row) { return !row.code.isEmpty(); });
        if (entries >= login_settings::kMaxDatabaseEntries) {
            throw CommandError(QStringLiteral("The database list already holds %1 entries, the most the login loads.")
                                   .arg(login_settings::kMaxDatabaseEntries)
                                   .toStdString());
        }
        rows.push_back(entry);
    }
    save(path, settings);
}

void removeDatabase(const QString& path, const QString& code) {
    if (code.trimmed().isEmpty()) throw CommandError("Name the code of the entry to remove.");
    LoadedSettings settings = loadForChange(path);
    auto& rows = settings.databases;
    const auto removed = std::erase_if(rows, [&](const DatabaseEntry& row) { return sameCode(row, code); });
    if (removed == 0)
        throw CommandError(QStringLiteral("No database entry has the code \"%1\".").arg(code).toStdString());
    save(path, settings);
}

}  // namespace settings_tool
