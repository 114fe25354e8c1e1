// A real server on loopback serving one fresh plant database, on SQLite or
// on a throw-away PostgreSQL cluster, with a connection of the test's own
// for fixtures and checks.
#pragma once

#include "running_server.h"
#include "wire_client.h"

#include "wire/rows.h"

#include <QDate>
#include <QSqlDatabase>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace server_test {

enum class Engine { Sqlite, Postgres };
std::string engineName(const testing::TestParamInfo<Engine>& info);

class IpmPlant {
public:
    // nullptr and `why` set when the engine cannot run here.
    static std::unique_ptr<IpmPlant> start(Engine engine, std::string* why);
    ~IpmPlant();

    QSqlDatabase& db() { return db_; }
    int port() const { return server_->port(); }
    const std::string& database() const { return database_; }

    void exec(const QString& statement, const QVariantList& values = {});
    QVariantList row(const QString& statement, const QVariantList& values = {});
    int count(const QString& statement, const QVariantList& values = {});

    // An account and, with an employee number, the employee whose login it is.
    void addUser(const QString& name, int employee = 0, const QString& loginAccount = {});

private:
    IpmPlant() = default;

    std::unique_ptr<RunningServer> server_;
    QString connectionName_;
    QSqlDatabase db_;
    std::string database_;
};

// A client whose session has passed the authentication test as `user`.
class IpmSession {
public:
    IpmSession(IpmPlant& plant, const std::string& user);

    Answer open(const std::string& provider, const std::vector<wire::Param>& params = {});
    // Rows of a successful open; fails the test otherwise.
    wire::Rows rows(const std::string& provider, const std::vector<wire::Param>& params = {});
    Answer execute(const std::string& provider, const std::vector<wire::Param>& params);
    WireClient& client() { return client_; }

private:
    WireClient client_;
};

// Every test user's password.
inline constexpr const char* kIpmPassword = "ipm-pass";

// The cells of one row as text ("null" for null), for whole-row comparisons.
std::vector<std::string> rowTexts(const wire::Rows& rows, std::size_t row);

}  // namespace server_test
