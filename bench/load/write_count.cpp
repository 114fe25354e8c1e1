/*
 * Checks a run's log entries against the database, read directly and not through the server. One
 * query counts the rows per action, and the two lists of sent actions are then looked up in that
 * result.
 */
#include "write_count.h"

#include "db/postgres_connection.h"
#include "db/sqlite_connection.h"

#include <stdexcept>

namespace load {

WriteCount countWrites(const DatabaseLocation& database, const std::string& marker,
                       const std::vector<std::string>& acknowledged, const std::vector<std::string>& unanswered) {
    const QString location = QString::fromStdString(database.location);
    std::unique_ptr<server::db::Connection> connection;
    if (database.driver == "QSQLITE")
        connection = server::db::openSqlite(location);
    else if (database.driver == "QPSQL")
        connection = server::db::openPostgres(location);
    else
        throw std::runtime_error("unknown database driver " + database.driver);
    auto statement =
        connection->statement("SELECT action, COUNT(*) FROM module_log WHERE action LIKE :PREFIX GROUP BY action");
    // The space ends the marker: "run7 %" finds "run7 a" but not "run70 a". Actions must start
    // that way, or they count as missing.
    statement->run({wire::Value::string(marker + " %")});
    std::map<std::string, long long> stored;
    while (statement->next()) stored[std::string(statement->cell(0).bytes)] = statement->cell(1).integer;
    statement->reset();

    WriteCount count;
    count.acknowledged = int(acknowledged.size());
    for (const std::string& action : acknowledged) count.missing += stored.count(action) == 0;
    // Counts actions, not extra rows: one stored three times adds 1.
    for (const auto& [action, times] : stored) count.doubled += times > 1;
    count.unanswered = int(unanswered.size());
    // A map's count is 0 or 1, so copies do not add up here.
    for (const std::string& action : unanswered) count.unansweredStored += stored.count(action);
    return count;
}

}  // namespace load
