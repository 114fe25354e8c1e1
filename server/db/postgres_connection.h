// A connection on libpq: each statement prepared on the server once.
#pragma once

#include "db/statement.h"

#include <QString>

#include <memory>

namespace server::db {

// `conninfo` is libpq's "host=... port=... dbname=... user=..." text. Throws
// std::runtime_error with the engine's message.
std::unique_ptr<Connection> openPostgres(const QString& conninfo);

}  // namespace server::db
