/*
 * Makes a plant database with the server's schema and keeps a connection to it for the length of a
 * test. No server is started: served() gives the configuration a test can start one with, and db()
 * reaches the same database. The constructor chooses the engine, opens the connection and makes
 * the schema in that order, and throws if a step fails.
 */
#include "test_plant.h"

#include "password.h"

#include "postgres_server.h"
#include "schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace server_test {

// An unset variable or another spelling, such as "Postgres", means SQLite.
bool onPostgres()
{
    return qEnvironmentVariable("ULMIRA_TEST_ENGINE") == QLatin1String("postgres");
}

TestPlant::TestPlant(const QString& file)
{
    // Numbers the connections ("test-plant-0", "test-plant-1"), as addDatabase would replace one
    // whose name is in use.
    static std::atomic<int> count{0};
    connectionName_ = QStringLiteral("test-plant-%1").arg(count++);
    served_ = {kDatabase, QStringLiteral("QSQLITE"), file};
    if (onPostgres()) {
        QString why;
        PostgresServer* cluster = PostgresServer::shared(&why);
        if (!cluster)
            throw std::runtime_error("test database on PostgreSQL: " + why.toStdString());
        const QString database = cluster->createDatabase(QStringLiteral("plant"));
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        cluster->configure(db_, database);
        // Replaces the SQLite entry set above, so that served_ names the same database as db_.
        served_ = {kDatabase, QStringLiteral("QPSQL"), cluster->location(database)};
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db_.setDatabaseName(file);
    }
    QString error;
    if (!db_.open())
        error = db_.lastError().text();
    // The schema is tried only once the connection is open, so error holds the text of the step
    // that failed.
    if (!db_.isOpen() || !ensureSchema(db_, &error))
        throw std::runtime_error("test database: " + error.toStdString());
}

TestPlant::~TestPlant()
{
    // Emptied first because Qt wants no handle left on a connection that is removed. The database
    // itself is not deleted here.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void TestPlant::addUser(const QString& username, const std::string& password)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"));
    query.addBindValue(username.toUpper());
    query.addBindValue(
        QString::fromStdString(server::hashPassword(password, server::HashCost::Minimal)));
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

}  // namespace server_test
