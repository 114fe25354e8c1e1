/*
 * Runs one operator command against one configured database and prints the outcome to the given
 * stream. The command picks its database, turns root away where the SQLite file has another owner,
 * connects through Databases and leaves the work on users to UserAdmin. What cannot be done leaves
 * as an exception, whereas the configuration check turns what it finds into printed lines and one
 * boolean.
 */
#include "admin/operator_commands.h"

#include "admin/user_admin.h"
#include "databases.h"
#include "http_server.h"
#include "sessions.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <map>

namespace server::admin {
namespace {

using wire::Value;

// The number is how many words follow the name. A new command needs an entry here and its own
// branch in runOperatorCommand, whose last branch takes whatever is left as enable-user.
const std::map<QString, int> kCommands = {
    {QStringLiteral("add-user"), 1},     {QStringLiteral("set-password"), 1}, {QStringLiteral("disable-user"), 1},
    {QStringLiteral("enable-user"), 1},  {QStringLiteral("list-users"), 0},   {QStringLiteral("init-site"), 0},
};

// The menu groups and modules of the client's own modules, for a new site:
// what an operator puts on a user's menu with add-user --menu-group.
struct CatalogueGroup {
    int mgroup;
    const char* name;
    int sort;
};
const CatalogueGroup kGroups[] = {{1, "Labour", 10}, {2, "Crop Protection", 20}, {9, "System", 90}};
struct CatalogueModule {
    int module;
    const char* name;
    int clientModule;
    int sort;
    int mgroup;
};
// The last number must be an mgroup of kGroups: 190 goes to group 1, 217 to group 2 and 999 to
// group 9.
const CatalogueModule kModules[] = {
    {190, "Labour Manager", 190, 10, 1}, {217, "IPM Records", 217, 10, 2}, {999, "Refresh Menu", 999, 10, 9}};

// Returns a reference into config.databases, so the configuration must outlive it. An empty code
// is accepted only with exactly one database configured; otherwise the error lists the codes to
// choose from. Codes are compared without regard to case, and the first match wins.
const DatabaseConfig& chosenDatabase(const Config& config, const QString& code) {
    if (code.isEmpty()) {
        if (config.databases.size() == 1) return config.databases.front();
        QStringList codes;
        for (const DatabaseConfig& database : config.databases) codes << database.code;
        throw UsageError("name the database with --database: " + codes.join(QStringLiteral(", ")).toStdString());
    }
    for (const DatabaseConfig& database : config.databases)
        if (database.code.compare(code, Qt::CaseInsensitive) == 0) return database;
    throw UsageError("the configuration has no database " + code.toStdString());
}

// A new SQLite site database is an empty file the server then fills with its
// tables; an existing one is opened as it is.
void createSqliteFile(const DatabaseConfig& database) {
    if (database.driver != QLatin1String("QSQLITE") || QFileInfo::exists(database.location)) return;
    QFile file(database.location);
    // Opening for writing is what creates the file. The permissions are set while it is still
    // empty: the owner reads and writes, the group reads, others get nothing.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup))
        throw std::runtime_error("cannot create " + database.location.toStdString() + ": " +
                                 file.errorString().toStdString());
}

// Root would leave journal files the service's account cannot open.
void refuseForeignOwner(const DatabaseConfig& database) {
    if (database.driver != QLatin1String("QSQLITE") || ::geteuid() != 0) return;
    const QFileInfo file(database.location);
    // A database file that does not exist yet is judged by its directory. If root runs the command
    // and that directory belongs to uid 990, the command stops here; if it belongs to root, it
    // goes on.
    const QFileInfo owner = file.exists() ? file : QFileInfo(file.absolutePath());
    if (owner.exists() && owner.ownerId() != 0)
        throw UsageError("run it as the owner of " + owner.filePath().toStdString() + " (sudo -u " +
                         owner.owner().toStdString() + " ulmira-server ...), not as root");
}

void writeCatalogue(db::Connection& db, QTextStream& out) {
    // The catalogue is written only while the module table is empty, so a second init-site neither
    // duplicates rows nor touches modules changed since.
    auto modules = db.statement("SELECT COUNT(*) FROM module");
    modules->run({});
    const bool empty = modules->next() && modules->cell(0).integer == 0;
    // Ends the count query before a transaction begins on the same connection.
    modules->reset();
    if (!empty) return;
    db.statement("BEGIN")->run({});
    for (const CatalogueGroup& group : kGroups)
        db.statement("INSERT INTO menu_group (mgroup, name, sort) VALUES (:MGROUP, :NAME, :SORT)")
            ->run({Value::integer(group.mgroup), Value::string(group.name), Value::integer(group.sort)});
    for (const CatalogueModule& module : kModules) {
        db.statement(
              "INSERT INTO module (module, name, client_module, sort) VALUES (:MODULE, :NAME, :CLIENT, :SORT)")
            ->run({Value::integer(module.module), Value::string(module.name), Value::integer(module.clientModule),
                   Value::integer(module.sort)});
        // This link is what add-user follows from a menu group to its modules; without it no group
        // would put the module on a user's menu.
        db.statement("INSERT INTO module_group (module, mgroup) VALUES (:MODULE, :MGROUP)")
            ->run({Value::integer(module.module), Value::integer(module.mgroup)});
    }
    db.statement("COMMIT")->run({});
    out << "menu groups:";
    for (const CatalogueGroup& group : kGroups) out << ' ' << group.mgroup << ' ' << group.name << ';';
    out << '\n';
}

// The numbers 1 and 9 give "1,9"; an empty list gives "-", so that the column is never blank.
QString joined(const std::vector<int>& numbers) {
    QStringList texts;
    for (const int number : numbers) texts << QString::number(number);
    return texts.isEmpty() ? QStringLiteral("-") : texts.join(QLatin1Char(','));
}

// Negative widths pad on the right, which aligns the text left. Longer values are not cut but push
// the rest of the line along; 32 is the longest user name that storedName accepts. The full name
// comes last because it needs no padding.
void listUsers(UserAdmin& users, QTextStream& out) {
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("USER"), -32)
               .arg(QStringLiteral("EMPLOYEE"), -10)
               .arg(QStringLiteral("STATE"), -9)
               .arg(QStringLiteral("TEAMS"), -12)
               .arg(QStringLiteral("MENU GROUPS"), -12)
               .arg(QStringLiteral("NAME"));
    for (const UserRow& user : users.list())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(user.username, -32)
                   .arg(user.employee ? QString::number(*user.employee) : QStringLiteral("-"), -10)
                   .arg(user.disabled ? QStringLiteral("disabled") : QStringLiteral("enabled"), -9)
                   .arg(joined(user.teams), -12)
                   .arg(joined(user.menuGroups), -12)
                   .arg(user.name);
}

}  // namespace

bool isOperatorCommand(const QString& name) { return kCommands.count(name) > 0; }

// Throws std::out_of_range for an unknown name, so ask isOperatorCommand first.
int wordsAfter(const QString& name) { return kCommands.at(name); }

void runOperatorCommand(const Config& config, const OperatorCommand& command, const PasswordSource& password,
                        QTextStream& out) {
    // Without a chosen database, init-site runs once for each configured one. The copy carries a
    // code, so the inner call does not come back into this branch. An exception ends the loop, and
    // databases handled before it stay as they are.
    if (command.name == u"init-site" && command.database.isEmpty() && config.databases.size() > 1) {
        for (const DatabaseConfig& each : config.databases) {
            OperatorCommand one = command;
            one.database = each.code;
            runOperatorCommand(config, one, password, out);
        }
        return;
    }
    const DatabaseConfig& database = chosenDatabase(config, command.database);
    // Must come before createSqliteFile, or root would already have created a file of its own in
    // the service's directory.
    refuseForeignOwner(database);
    if (command.name == u"init-site") createSqliteFile(database);
    Databases databases(config.databases);
    db::Connection& db = databases.reach(database, "the database");
    UserAdmin users(db);
    // Normalised once, so that the password source and the messages use the stored form: " jdoe "
    // becomes "JDOE". An empty name stays empty for the commands that take no user.
    const QString name = command.username.isEmpty() ? QString() : UserAdmin::storedName(command.username);
    if (command.name == u"init-site") {
        writeCatalogue(db, out);
        out << "database " << database.code << " is ready\n";
    } else if (command.name == u"list-users") {
        listUsers(users, out);
    } else if (command.name == u"add-user") {
        // The password is fetched before add starts, so it is asked for even when add then refuses
        // the user.
        users.add({name, command.employee, command.firstName, command.lastName, command.teams, command.menuGroups},
                  password(name));
        out << "added " << name << '\n';
    } else if (command.name == u"set-password") {
        users.setPassword(name, password(name));
        out << "password of " << name << " set\n";
    } else {
        const bool disable = command.name == u"disable-user";
        // False means that the user was in this state already, which prints "JDOE was disabled"
        // instead of "JDOE is now disabled".
        const bool changed = users.setDisabled(name, disable);
        out << name << (changed ? " is now " : " was ") << (disable ? "disabled" : "enabled") << '\n';
        if (disable) {
            // Disabling only changes the stored hash, so sessions already open are ended
            // separately. This also happens when the user was disabled before.
            Sessions sessions(databases, sessionStoreOf(config), config.sessionIdle, config.pendingSessions);
            out << "sessions ended: " << sessions.endAllOf({database.code, name}) << '\n';
        }
    }
}

// A problem does not end the check: the later steps still run where they can, and healthy only
// ever goes from true to false.
bool checkConfiguration(const QString& file, QTextStream& out) {
    std::vector<std::string> problems;
    const Config config = loadConfig(file, &problems);
    for (const std::string& problem : problems)
        out << "problem: configuration: " << QString::fromStdString(problem) << '\n';
    if (problems.empty()) out << "ok: " << file << " is a valid configuration\n";
    bool healthy = problems.empty();
    for (const QString& path : {config.tlsCertificate, config.tlsKey}) {
        // An empty path means that no such file is configured, which is no problem in itself.
        if (path.isEmpty()) continue;
        QFile tlsFile(path);
        const bool readable = tlsFile.open(QIODevice::ReadOnly);
        out << (readable ? "ok: " : "problem: ") << "TLS file " << path
            << (readable ? QString() : QStringLiteral(" cannot be read: ") + tlsFile.errorString()) << '\n';
        healthy = healthy && readable;
    }
    if (healthy && !config.tlsCertificate.isEmpty()) {  // needs a whole configuration
        try {
            // Constructing the Server is the whole test: what it throws becomes a problem line,
            // and the object is gone again at the end of the block.
            const Server tlsCheck(config);
            out << "ok: the TLS certificate and key belong together\n";
        } catch (const std::exception& error) {
            out << "problem: " << error.what() << '\n';
            healthy = false;
        }
    }
    Databases databases(config.databases);
    for (const DatabaseConfig& database : config.databases) {
        QString error;
        // A failed open gives a null pointer and a text in error, so one unreachable database does
        // not keep the next from being tried.
        const bool reached = databases.open(database, &error) != nullptr;
        out << (reached ? "ok: " : "problem: ") << "database " << database.code << " (" << database.driver << ")"
            << (reached ? QString() : QStringLiteral(" cannot be reached: ") + error) << '\n';
        healthy = healthy && reached;
    }
    return healthy;
}

}  // namespace server::admin
