/*
 * Carries out commands on one settings file. A change first checks its values, then loads the
 * whole file, alters the copy in memory and saves it. The changing commands load through
 * loadForChange, which stops at a stored password that could not be read; setPassword alone loads
 * directly, because it is the way out of that state. save() creates the folder and turns a value
 * refused while saving into a ValueError. Transport changes travel beside the settings in a
 * TransportChange, and the offline switch is written by a call of its own.
 */
#include "tools/ulmira_settings/settings_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace settings_tool {
namespace {

using login_settings::DatabaseEntry;
using login_settings::LoadedSettings;
using login_settings::TransportSettings;

[[noreturn]] void refuse(const QString& message) { throw ValueError(message.toStdString()); }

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
void save(const QString& path, const LoadedSettings& settings, const login_settings::TransportChange* transport = nullptr) {
    // Made absolute first, so a bare file name means the current folder. mkpath creates missing
    // parents too and succeeds when the folder is already there.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw CommandError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder).toStdString());
    }
    try {
        login_settings::saveSettings(path, settings, transport);
    } catch (const login_settings::SettingsValueError& error) {
        refuse(QString::fromUtf8(error.what()));
    }
}

QString trustText(const TransportSettings& transport) {
    if (!transport.problem.isEmpty()) return QStringLiteral("(unreadable) ") + transport.problem;
    switch (transport.trust) {
        case TransportSettings::Trust::PlainHttp:
            return QStringLiteral("off: plain http, passwords cross the network in clear");
        case TransportSettings::Trust::SystemStore:
            return QStringLiteral("https, verified against the system's trusted CAs");
        // The text for a site CA is built after the switch. A new Trust value without a case of
        // its own would end up there too and be described as a site CA.
        case TransportSettings::Trust::SiteCa:
            break;
    }
    QString text = QStringLiteral("https, verified against the site's CA alone:");
    for (const login_settings::CertificateSummary& ca : login_settings::describeCertificates(transport.caCertificates))
        text += QStringLiteral("\n  %1, valid until %2\n  SHA-256 %3")
                    .arg(ca.subject, ca.notAfter.toString(Qt::ISODate), ca.sha256);
    return text;
}

// " demo" and "DEMO" are the same code. Two blank codes are equal as well, so callers must refuse
// a blank code first, or blank rows of the list would match.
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

void checkServerAddress(const QString& what, const QString& address) {
    if (address.isEmpty()) return;
    // Letters, digits, '-' and '_' in dot-separated labels; an IPv4 address is one too.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]*)(\\.[A-Za-z0-9_-]+)*$"));
    // Split at the first colon: "plant:80:90" has the port text "80:90", which toInt refuses, and
    // an IPv6 address such as "::1" has an empty name, which the host pattern refuses.
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? address : address.left(colon);
    if (!host.match(name).hasMatch() || name.size() > 253)
        refuse(QStringLiteral("%1 \"%2\": \"%3\" is not a host name or address.").arg(what, address, name));
    if (colon < 0) return;
    const QString portText = address.mid(colon + 1);
    bool ok = false;
    const int port = portText.toInt(&ok);
    // toInt also takes a leading sign or blank, so the first character must be a digit: "+80" is
    // refused. An empty port fails on ok, before front() could be called on an empty string, which
    // is not allowed.
    if (!ok || port < 1 || port > 65535 || !portText.front().isDigit())
        refuse(QStringLiteral("%1 \"%2\": the port must be a number from 1 to 65535.").arg(what, address));
}

// The code is tested as it was given, so " DEMO" is refused for its blank; addDatabase trims
// before it calls this, setDefaults does not.
void checkDatabaseCode(const QString& code) {
    if (code.trimmed().isEmpty()) refuse(QStringLiteral("A database entry needs a code."));
    static const QRegularExpression blankOrComma(QStringLiteral("[\\s,]"));
    if (code.contains(blankOrComma))
        refuse(QStringLiteral("The database code \"%1\" holds a blank or a comma.").arg(code));
}

void checkPassword(const QString& password) {
    if (password.isEmpty()) refuse(QStringLiteral("The password is empty."));
}

void show(const QString& path, bool revealPassword, QTextStream& out) {
    if (!QFileInfo::exists(path))
        throw CommandError(QStringLiteral("There is no settings file \"%1\".").arg(path).toStdString());
    const LoadedSettings settings = login_settings::loadSettings(path);
    QString password = settings.password.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)");
    // Unreadable comes before --reveal, so that an unreadable password is not shown as an empty
    // one. Revealed, an empty password prints as nothing, not as (empty).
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
        << "TLS:           " << trustText(settings.transport) << '\n'
        << "Transport:     user "
        << (settings.transport.user.isEmpty() ? QStringLiteral("(the build's)") : settings.transport.user)
        << ", password " << (settings.transport.password.isEmpty() ? "(the build's)" : "(set)") << '\n'
        << "Offline:       "
        << (!settings.offlineProblem.isEmpty() ? settings.offlineProblem : settings.offline ? "on" : "off") << '\n'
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
    if (change.database) checkDatabaseCode(*change.database);
    if (change.serverOne) checkServerAddress(QStringLiteral("Server one"), *change.serverOne);
    if (change.serverTwo) checkServerAddress(QStringLiteral("Server two"), *change.serverTwo);
    LoadedSettings settings = loadForChange(path);
    // An absent value keeps what was loaded, while an empty one replaces it: a server given as ""
    // passes its check and clears the address.
    settings.username = change.username.value_or(settings.username);
    settings.database = change.database.value_or(settings.database);
    settings.parameters = change.parameters.value_or(settings.parameters);
    settings.relvaneOne = change.serverOne.value_or(settings.relvaneOne);
    settings.relvaneTwo = change.serverTwo.value_or(settings.relvaneTwo);
    login_settings::TransportChange transport;
    transport.trust = change.trust;
    transport.caCertificates = change.caCertificates;
    save(path, settings, &transport);
    if (change.offline) login_settings::writeOffline(path, *change.offline);
}

void setPassword(const QString& path, const QString& password) {
    checkPassword(password);
    // loadForChange would refuse exactly the file this command is there to repair, one whose
    // stored password cannot be read.
    LoadedSettings settings = login_settings::loadSettings(path);
    settings.password = password;
    save(path, settings);
}

void setTransportPassword(const QString& path, const std::optional<QString>& user, const QString& password) {
    checkPassword(password);
    if (user && user->trimmed().isEmpty()) refuse(QStringLiteral("The transport user is empty."));
    login_settings::TransportChange transport;
    transport.user = user;
    transport.password = password;
    // The settings go back as loaded; only the TransportChange carries something new, and its user
    // stays unset without --user.
    save(path, loadForChange(path), &transport);
}

void addDatabase(const QString& path, DatabaseEntry entry) {
    // Trimmed before the check, so " demo " is accepted and stored as DEMO.
    checkDatabaseCode(entry.code.trimmed());
    checkServerAddress(QStringLiteral("Server one"), entry.serverOne);
    checkServerAddress(QStringLiteral("Server two"), entry.serverTwo);
    entry.code = entry.code.trimmed().toUpper();
    LoadedSettings settings = loadForChange(path);
    auto& rows = settings.databases;
    const auto existing =
        std::find_if(rows.begin(), rows.end(), [&](const DatabaseEntry& row) { return sameCode(row, entry.code); });
    // A replacement keeps its place in the list and skips the limit below, so a full list can
    // still be corrected.
    if (existing != rows.end()) {
        *existing = entry;
    } else {
        // Blank rows do not count: 3 codes and 2 blank rows make 3 entries. A new entry still goes
        // to the end and fills no blank row.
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
    // Takes out every row with the code, so "demo" and "DEMO" go together; when none matches, the
    // throw below comes before save() and the file is not written.
    const auto removed = std::erase_if(rows, [&](const DatabaseEntry& row) { return sameCode(row, code); });
    if (removed == 0)
        throw CommandError(QStringLiteral("No database entry has the code \"%1\".").arg(code).toStdString());
    save(path, settings);
}

}  // namespace settings_tool
