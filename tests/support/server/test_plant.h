// A fresh plant database with the server's schema, for tests: a SQLite file
// in a folder, or, with ULMIRA_TEST_ENGINE=postgres, a new database on the
// run's PostgreSQL cluster.
#pragma once

#include "config.h"

#include <QSqlDatabase>

#include <string>

namespace server_test {

inline constexpr const char* kDatabase = "DEMO";

// True when the suites run against PostgreSQL.
bool onPostgres();

class TestPlant {
public:
    // `file` is the SQLite file to create; not used on PostgreSQL. Throws
    // std::runtime_error when the database cannot be made.
    explicit TestPlant(const QString& file);
    ~TestPlant();
    TestPlant(const TestPlant&) = delete;
    TestPlant& operator=(const TestPlant&) = delete;

    // A connection of the test, for fixtures and checks.
    QSqlDatabase& db() { return db_; }
    // The database as the server is configured with it, as DEMO.
    const server::DatabaseConfig& served() const { return served_; }

    // An app_user row (upper-cased name, argon2id hash of minimal cost).
    void addUser(const QString& username, const std::string& password);

private:
    QString connectionName_;
    QSqlDatabase db_;
    server::DatabaseConfig served_;
};

}  // namespace server_test
