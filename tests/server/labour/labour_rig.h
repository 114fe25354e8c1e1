// The real server over loopback with a labour plant of the test's own, on a
// SQLite file or on a throw-away PostgreSQL cluster, and a client that has
// passed the authentication test as SUPER.
#pragma once

#include "running_server.h"
#include "wire_client.h"

#include "wire/rows.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

namespace labour_test {

enum class Engine { Sqlite, Postgres };
std::string engineName(Engine engine);

// Why the engine cannot run here; empty when it can.
QString engineMissing(Engine engine);

class LabourRig {
public:
    explicit LabourRig(Engine engine);
    ~LabourRig();

    // The test's own connection to the served database.
    QSqlDatabase& db() { return db_; }
    server_test::WireClient& client() { return *client_; }
    // A client that has passed the authentication test as another user, made
    // one with that password first.
    std::unique_ptr<server_test::WireClient> clientOf(const std::string& user, const std::string& password);

    wire::Rows open(const std::string& provider, const std::vector<wire::Param>& params = {});
    server_test::Answer call(const std::string& provider, const std::string& action,
                             const std::vector<wire::Param>& params);

    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    QString connectionName_;
    QSqlDatabase db_;
    std::unique_ptr<server_test::RunningServer> server_;
    std::unique_ptr<server_test::WireClient> client_;
};

// Parameters by name, in the order given.
wire::Param dateParam(const std::string& name, const QDate& day);
wire::Param dateTimeParam(const std::string& name, const QDateTime& stamp);
wire::Param intParam(const std::string& name, std::int64_t value);
wire::Param textParam(const std::string& name, const std::string& value);

// The worker-list parameters for a day and a user.
std::vector<wire::Param> workerListParams(const QDate& day, const std::string& user = "SUPER");

std::vector<std::string> columnNames(const wire::Rows& rows);
// One column of an answer as text ("" for null; numbers in decimal).
std::vector<std::string> columnText(const wire::Rows& rows, const std::string& column);
std::string cellText(const wire::Rows& rows, std::size_t row, const std::string& column);

}  // namespace labour_test
