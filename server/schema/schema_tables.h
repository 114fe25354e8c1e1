#pragma once

#include <QStringList>

// The plant database's statements, in creation order (a table before the
// tables that refer to it, indexes last). Two placeholders stand for what the
// engines spell differently: %SERIAL_KEY% (an integer key the database
// numbers) and %BINARY% (a byte column).
QStringList schemaStatements();
