// A connection on the sqlite3 C library: write-ahead log, a busy wait, and
// no connection mutex (each connection serves one thread).
#pragma once

#include "db/statement.h"

#include <QString>

#include <memory>

namespace server::db {

// Opens an existing database file (a missing file is an error, never a new
// empty database). Throws std::runtime_error with the engine's message.
std::unique_ptr<Connection> openSqlite(const QString& file);

}  // namespace server::db
