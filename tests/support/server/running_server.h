// A real ulmira-server in-process on a free loopback port, serving a fresh
// plant database: a SQLite file in a temporary folder, or, with
// ULMIRA_TEST_ENGINE=postgres, a new database on the run's PostgreSQL
// cluster. For server and client tests.
#pragma once

#include "config.h"
#include "http_server.h"
#include "providers.h"
#include "test_pki.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace server_test {

inline constexpr const char* kTransportUser = "test-tablet";
inline constexpr const char* kTransportPassword = "test-transport-secret";
inline constexpr const char* kDatabase = "DEMO";
inline constexpr const char* kUnreachableDatabase = "GONE";  // configured, file missing

// Runs a statement of a fixture with positional values; throws, naming the
// statement, when it fails. One without values runs unprepared (PostgreSQL
// prepares no CREATE FUNCTION).
QSqlQuery exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first row of a query's answer; empty when there is none.
QVariantList firstRow(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// True when the suites run against PostgreSQL.
bool onPostgres();

// A new plant database on the engine under test, its schema made: a SQLite
// file in `folder`, or a database on the run's PostgreSQL cluster. `db`
// becomes the test's own connection to it, named `connectionName`. Throws
// when it cannot be made.
server::DatabaseConfig createPlantDatabase(const QString& folder, const QString& connectionName, QSqlDatabase* db);

// An app_user row (upper-cased name, argon2id hash of minimal cost).
void addUser(QSqlDatabase& db, const QString& username, const std::string& password);

// Makes a self-signed certificate for 127.0.0.1 in `folder` (cert.pem,
// key.pem) and returns the set-up that serves HTTPS with it.
std::function<void(server::Config&)> servedOverTls(const QTemporaryDir& folder);
// Serves HTTPS with one of the test PKI's certificates.
std::function<void(server::Config&)> servedOverTls(const test_pki::TestPki& pki, test_pki::TestPki::Leaf leaf);

class RunningServer {
public:
    // `adjust` may change the configuration (TLS, idle time) before start.
    explicit RunningServer(server::ProviderRegistry extraProviders = {},
                           std::function<void(server::Config&)> adjust = nullptr);
    ~RunningServer();

    int port() const { return port_; }
    // The served plant database as the server is configured with it.
    const server::DatabaseConfig& served() const { return served_; }
    // A connection of the test to the served database, for fixtures and checks.
    QSqlDatabase& db() { return db_; }
    QString folder() const { return dir_.path(); }

    // Where the server's log lines go (none by default).
    void setRequestLog(server::Server::RequestLog log) { server_->setRequestLog(std::move(log)); }
    long passwordChecks() const { return server_->passwordChecks(); }

    void addUser(const QString& username, const std::string& password) {
        server_test::addUser(db_, username, password);
    }

private:
    QTemporaryDir dir_;
    QString connectionName_;
    QSqlDatabase db_;
    server::DatabaseConfig served_;
    std::unique_ptr<server::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace server_test
