// Between wire values and the values Qt SQL binds and returns.
#pragma once

#include "wire/json.h"
#include "wire/value.h"

#include <QVariant>

namespace server {

QVariant toSqlValue(const wire::Value& value);

// Writes one cell of a column of the given type. Throws std::runtime_error
// when the database holds something the column type cannot carry.
void writeCell(wire::RowsWriter& writer, wire::Type type, const QVariant& value);

}  // namespace server
