#include "databases.h"

#include "ascii_case.h"
#include "schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <sstream>
#include <thread>

namespace server {
namespace {

QString uniquePrefix()
{
    static std::atomic<int> instances{0};
    return QStringLiteral("ulmira-server-%1/").arg(instances++);
}

QString threadTag()
{
    std::ostringstream id;
    id << std::this_thread::get_id();
    return QString::fromStdString(id.str());
}

// "host=h port=5432 dbname=d user=u password=p": the known keys become the
// connection's fields, the rest its connect options.
void configurePostgres(QSqlDatabase& db, const QString& location)
{
    QStringList options;
    for (const QString& pair : location.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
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

void configure(QSqlDatabase& db, const DatabaseConfig& database)
{
    if (database.driver == QLatin1String("QPSQL")) {
        configurePostgres(db, database.location);
        return;
    }
    // mode=rw: a missing file is a missing database, not a new empty one.
    QUrl url = QUrl::fromLocalFile(database.location);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
}

}  // namespace

Databases::Databases(std::vector<DatabaseConfig> databases)
    : databases_(std::move(databases)), prefix_(uniquePrefix())
{
}

Databases::~Databases()
{
    std::lock_guard lock(mutex_);
    for (const QString& name : connectionNames_)
        QSqlDatabase::removeDatabase(name);
}

const DatabaseConfig* Databases::find(const QString& code) const
{
    for (const DatabaseConfig& database : databases_)
        if (sameName(database.code, code))
            return &database;
    return nullptr;
}

std::optional<QSqlDatabase> Databases::open(const DatabaseConfig& database, QString* error)
{
    const QString name = prefix_ + database.code + QLatin1Char('/') + threadTag();
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
    } else {
        db = QSqlDatabase::addDatabase(database.driver, name);
        configure(db, database);
        std::lock_guard lock(mutex_);
        connectionNames_ << name;
    }
    if (!db.isOpen()) {
        if (!db.open()) {
            *error = db.lastError().text();
            return std::nullopt;
        }
        if (database.driver == QLatin1String("QSQLITE"))
            QSqlQuery(QStringLiteral("PRAGMA foreign_keys = ON"), db);
    }
    if (!ensureSchemaOnce(database, db, error))
        return std::nullopt;
    return db;
}

bool Databases::ensureSchemaOnce(const DatabaseConfig& database, QSqlDatabase& db,
                                 QString* error)
{
    std::lock_guard lock(mutex_);
    if (schemaReady_.count(database.code))
        return true;
    if (!ensureSchema(db, error))
        return false;
    schemaReady_.insert(database.code);
    return true;
}

}  // namespace server
