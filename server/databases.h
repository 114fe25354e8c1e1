// The configured plant databases. Qt SQL connections belong to one thread, so
// each request thread opens its own connection per database on first use.
#pragma once

#include "config.h"

#include <QSqlDatabase>
#include <QStringList>

#include <mutex>
#include <optional>
#include <set>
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

    // The calling thread's open connection, its schema ensured; nullopt with
    // `error` set when the database cannot be opened.
    std::optional<QSqlDatabase> open(const DatabaseConfig& database, QString* error);

private:
    bool ensureSchemaOnce(const DatabaseConfig& database, QSqlDatabase& db, QString* error);

    const std::vector<DatabaseConfig> databases_;
    const QString prefix_;
    std::mutex mutex_;
    QStringList connectionNames_;
    std::set<QString> schemaReady_;
};

}  // namespace server
