/*
 * Moves values between the INI document of the settings file and the structs the callers hold.
 * Each writer reads the whole document, changes its own keys in memory and writes it as its last
 * step, so an exception on the way leaves the file as it was. Loading turns an unreadable
 * password, an unknown offline word or a bad transport section into a text in the result, so that
 * the remaining values still arrive; a bad worker filter throws instead.
 */
#include "login/settings/settings_store.h"

#include "login/settings/password_cipher.h"
#include "login/settings/settings_file.h"

namespace login_settings {
namespace {

const QString kDefaults = QStringLiteral("Defaults");
const QString kDatabases = QStringLiteral("Databases");
const QString kLabour = QStringLiteral("Defaults-190-Labour");
const QString kWorkerList = QStringLiteral("WorkerList");
const QString kOffline = QStringLiteral("Offline");

QString numbered(const char* word, int entry) { return QStringLiteral("%1 %2").arg(QLatin1String(word)).arg(entry); }

DatabaseEntry readEntry(const IniDocument& document, int entry) {
    return {document.value(kDatabases, numbered("Database", entry)),
            document.value(kDatabases, numbered("Description", entry)),
            document.value(kDatabases, numbered("ServerOne", entry)),
            document.value(kDatabases, numbered("ServerTwo", entry))};
}

// Rows with a blank code are dropped without using up a number: codes "A", "" and "B" are stored
// as Database 0 = A and Database 1 = B, so a row's number can change with a save.
IniDocument::KeyValues databaseKeys(const std::vector<DatabaseEntry>& rows) {
    IniDocument::KeyValues keys;
    int entry = 0;
    for (const DatabaseEntry& row : rows) {
        if (row.code.trimmed().isEmpty()) continue;
        keys.emplace_back(numbered("Database", entry), row.code.trimmed());
        keys.emplace_back(numbered("Description", entry), row.description.trimmed());
        keys.emplace_back(numbered("ServerOne", entry), row.serverOne.trimmed());
        keys.emplace_back(numbered("ServerTwo", entry), row.serverTwo.trimmed());
        ++entry;
    }
    return keys;
}

}  // namespace

LoadedSettings loadSettings(const QString& path) {
    const IniDocument document = readSettingsFile(path);
    LoadedSettings settings;
    settings.username = document.value(kDefaults, QStringLiteral("Username"));
    settings.database = document.value(kDefaults, QStringLiteral("Database"));
    settings.parameters = document.value(kDefaults, QStringLiteral("Parameters"));
    settings.relvaneOne = document.value(kDefaults, QStringLiteral("RelvaneOne"));
    settings.relvaneTwo = document.value(kDefaults, QStringLiteral("RelvaneTwo"));
    // Blank and "off" are both a plain off, and " ON " is on because the value is trimmed and its
    // case ignored. A word such as "yes" also reads as off, but is reported.
    const QString offline = document.value(kDefaults, kOffline).trimmed();
    settings.offline = offline.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
    if (!settings.offline && !offline.isEmpty() && offline.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0) {
        settings.offlineProblem =
            QStringLiteral("The offline queue setting \"Offline\" in section \"%1\" of the settings file is neither "
                           "on nor off: \"%2\". It reads as off.")
                .arg(kDefaults, offline);
    }
    // On a CipherError settings.password keeps its empty initial value and the load goes on.
    try {
        settings.password = decipherPassword(document.value(kDefaults, QStringLiteral("Password")));
    } catch (const CipherError& error) {
        settings.passwordNotice = QStringLiteral(
            "The stored default password could not be read and has been cleared; enter it again and press Apply.");
        settings.passwordProblem = QString::fromStdString(error.what());
    }
    settings.transport = readTransport(document);

    for (int entry = 0; entry < kMaxDatabaseEntries; ++entry) {
        DatabaseEntry row = readEntry(document, entry);
        if (row.code.isEmpty()) continue;
        // Grows the list only as far as the highest entry found, so that row and entry number
        // agree: with entries 0 and 3 in the file it ends with 4 rows, 1 and 2 blank.
        if (settings.databases.size() <= static_cast<size_t>(entry)) settings.databases.resize(entry + 1);
        settings.databases[entry] = std::move(row);
    }
    return settings;
}

void saveSettings(const QString& path, const SettingsValues& values, const TransportChange* transport) {
    const QString password = encipherPassword(values.password);
    IniDocument document = readSettingsFile(path);
    document.setValue(kDefaults, QStringLiteral("Username"), values.username);
    document.setValue(kDefaults, QStringLiteral("Password"), password);
    document.setValue(kDefaults, QStringLiteral("Database"), values.database);
    document.setValue(kDefaults, QStringLiteral("Parameters"), values.parameters);
    document.setValue(kDefaults, QStringLiteral("RelvaneOne"), values.relvaneOne);
    document.setValue(kDefaults, QStringLiteral("RelvaneTwo"), values.relvaneTwo);
    // Replacing the section, rather than setting key by key, removes the numbered keys of rows
    // that are no longer in the list.
    document.replaceSection(kDatabases, databaseKeys(values.databases));
    // Throws for a refused certificate, so it has to come before the write.
    if (transport) writeTransport(document, *transport);
    writeSettingsFile(path, document);
}

void writeOffline(const QString& path, bool on) {
    IniDocument document = readSettingsFile(path);
    document.setValue(kDefaults, kOffline, on ? QStringLiteral("on") : QStringLiteral("off"));
    writeSettingsFile(path, document);
}

int readWorkerList(const QString& path) {
    const QString text = readSettingsFile(path).value(kLabour, kWorkerList);
    bool ok = false;
    // The leading zero turns an empty value into "0" and does not change a number: "12" becomes
    // "012", still 12 in base 10.
    const int filter = (u'0' + text.trimmed()).toInt(&ok);
    if (!ok) {
        throw SettingsValueError(
            QStringLiteral("The worker filter \"WorkerList\" in section \"%1\" of the settings file is not a "
                           "whole number: \"%2\".")
                .arg(kLabour, text)
                .toStdString());
    }
    return filter;
}

void writeWorkerList(const QString& path, int filter) {
    IniDocument document = readSettingsFile(path);
    document.setValue(kLabour, kWorkerList, QString::number(filter));
    writeSettingsFile(path, document);
}

}  // namespace login_settings
