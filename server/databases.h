// The configured plant databases. A connection serves one thread, so each
// worker thread gets its own connection per database on first use, and keeps
// it, with its prepared statements, for the next request.
#pragma once

#include "config.h"
#include "db/statement.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace server {

class Databases {
public:
    explicit Databases(std::vector<DatabaseConfig> databases);
    ~Databases();
    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

    // Matched without regard to case; nullptr when there is none.
    const DatabaseConfig* find(const QString& code) const;

    // The calling thread's open connection, its schema ensured; nullptr with
    // `error` set when the database cannot be opened.
    db::Connection* open(const DatabaseConfig& database, QString* error);
    // As open(), but one that cannot be opened throws std::runtime_error
    // naming it as `role` ("The session store").
    db::Connection& reach(const DatabaseConfig& database, const std::string& role);

    // Open connections by database code, as the workers keep them.
    std::map<QString, int> openConnections();

    // Brings every reachable database to this program's schema (at start);
    // throws std::runtime_error for one it refuses (newer, or a step that
    // fails). One it cannot reach gets `warn` and is tried again when used.
    void upgradeAll(const std::function<void(const QString& warning)>& warn);

private:
    bool ensureSchemaOnce(const DatabaseConfig& database, QString* error, bool* reachable = nullptr);

    const std::vector<DatabaseConfig> databases_;
    const QString prefix_;
    std::mutex mutex_;
    std::map<std::pair<QString, std::thread::id>, std::unique_ptr<db::Connection>> connections_;
    std::mutex schemaMutex_;
    std::set<QString> schemaReady_;
};

}  // namespace server
