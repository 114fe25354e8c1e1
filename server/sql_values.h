// From the cells the database returns to the cells of an answer.
#pragma once

#include "db/statement.h"

#include "wire/json.h"
#include "wire/value.h"

namespace server {

// Writes one cell of a column of the given type. Throws std::runtime_error
// when the database holds something the column type cannot carry.
void writeCell(wire::RowsWriter& writer, wire::Type type, const db::Cell& cell);

}  // namespace server
