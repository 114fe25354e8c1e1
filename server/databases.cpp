/*
 * Hands each thread its own connection to a database, opened on first use and again once it is no
 * longer healthy. open() looks in a shared map, then has the schema brought up to date, then opens
 * the engine's own connection and stores it in the map, which owns it. The schema step runs
 * through a short-lived Qt SQL connection and is remembered per database code only on success, so
 * a failed one is tried again. upgradeAll() runs that step for the configured databases in turn.
 */
#include "databases.h"

#include "ascii_case.h"
#include "db/postgres_connection.h"
#include "db/sqlite_connection.h"
#include "schema/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

#include <atomic>
#include <stdexcept>

namespace server {
namespace {

// Qt keeps connection names in one process-wide table; the counter keeps two Databases objects
// from using the same name.
QString uniquePrefix() {
    static std::atomic<int> instances{0};
    return QStringLiteral("ulmira-server-%1/").arg(instances++);
}

bool isPostgres(const DatabaseConfig& database) { return database.driver == QLatin1String("QPSQL"); }

// "host=h port=5432 dbname=d user=u password=p": the known keys become the
// connection's fields, the rest its connect options. The port stays an
// option, since a site's standby makes it a list ("port=5432,5433").
void configurePostgres(QSqlDatabase& db, const QString& location) {
    QStringList options;
    for (const QString& pair : location.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else
            options << pair;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

void configure(QSqlDatabase& db, const DatabaseConfig& database) {
    if (isPostgres(database)) {
        configurePostgres(db, database.location);
        return;
    }
    // mode=rw: a missing file is a missing database, not a new empty one.
    QUrl url = QUrl::fromLocalFile(database.location);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // Without the URI option SQLite would take the whole text as a file name and `mode` would have
    // no effect. A locked database is waited for up to 10 seconds.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
}

enum class SchemaState { Ready, Unreachable, Refused };

// The schema is brought up to date once per database through Qt SQL, which
// speaks both engines' dialects of it; requests then run on the engines' own
// libraries.
SchemaState ensureSchemaThroughQt(const DatabaseConfig& database, const QString& name, QString* error) {
    SchemaState state = SchemaState::Unreachable;
    {
        // The inner block destroys this handle before removeDatabase() runs, since Qt demands that
        // no handle to the name is left by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(database.driver, name);
        configure(db, database);
        if (!db.open())
            *error = db.lastError().text();
        else
            state = ensureSchema(db, error) ? SchemaState::Ready : SchemaState::Refused;
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

}  // namespace

Databases::Databases(std::vector<DatabaseConfig> databases)
    : databases_(std::move(databases)), prefix_(uniquePrefix()) {}

Databases::~Databases() = default;

const DatabaseConfig* Databases::find(const QString& code) const {
    for (const DatabaseConfig& database : databases_)
        if (sameName(database.code, code)) return &database;
    return nullptr;
}

db::Connection& Databases::reach(const DatabaseConfig& database, const std::string& role) {
    QString error;
    db::Connection* db = open(database, &error);
    if (!db)
        throw std::runtime_error(role + " " + database.code.toStdString() + " cannot be reached: " + error.toStdString());
    return *db;
}

db::Connection* Databases::open(const DatabaseConfig& database, QString* error) {
    const auto key = std::make_pair(database.code, std::this_thread::get_id());
    {
        // Held only for the lookup, so a slow open does not stop other threads from finding
        // theirs. No other thread can fill this slot meanwhile, because the key holds the calling
        // thread's id.
        std::lock_guard lock(mutex_);
        const auto it = connections_.find(key);
        if (it != connections_.end() && it->second->healthy()) return it->second.get();
    }
    if (!ensureSchemaOnce(database, error)) return nullptr;
    std::unique_ptr<db::Connection> connection;
    try {
        connection = isPostgres(database) ? db::openPostgres(database.location) : db::openSqlite(database.location);
    } catch (const std::exception& failure) {
        *error = QString::fromStdString(failure.what());
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    // Replacing an unhealthy connection destroys it, so pointers this thread got earlier from
    // open() become invalid; other threads' connections stay where they are.
    std::unique_ptr<db::Connection>& slot = connections_[key];
    slot = std::move(connection);
    return slot.get();
}

bool Databases::ensureSchemaOnce(const DatabaseConfig& database, QString* error, bool* reachable) {
    // Held during the whole upgrade, so two threads cannot upgrade one database at once; calls for
    // other databases wait too. `reachable` is not written when the schema is already known to be
    // ready.
    std::lock_guard lock(schemaMutex_);
    if (schemaReady_.count(database.code)) return true;
    const SchemaState state = ensureSchemaThroughQt(database, prefix_ + database.code, error);
    if (reachable) *reachable = state != SchemaState::Unreachable;
    if (state != SchemaState::Ready) return false;
    schemaReady_.insert(database.code);
    return true;
}

std::map<QString, int> Databases::openConnections() {
    std::map<QString, int> counts;
    // Starts each code at zero so that a database without connections is still listed.
    for (const DatabaseConfig& database : databases_) counts[database.code] = 0;
    std::lock_guard lock(mutex_);
    for (const auto& [key, connection] : connections_)
        if (connection->healthy()) ++counts[key.first];
    return counts;
}

void Databases::upgradeAll(const std::function<void(const QString& warning)>& warn) {
    for (const DatabaseConfig& database : databases_) {
        QString error;
        bool reachable = true;
        if (ensureSchemaOnce(database, &error, &reachable)) continue;
        // A database that opened but failed its schema step ends the loop, leaving those after it
        // untried.
        if (reachable) throw std::runtime_error("database " + database.code.toStdString() + ": " + error.toStdString());
        warn(QStringLiteral("database %1 cannot be reached yet, it is upgraded when first used: %2")
                 .arg(database.code, error));
    }
}

}  // namespace server
