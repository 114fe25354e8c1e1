#pragma once

#include <QStringList>

// The first step of the schema (migrations.h): the plant tables as release
// 1.1.3 made them, frozen. Its statements are in creation order (a table before the
// tables that refer to it, indexes last). Two placeholders stand for what the
// engines spell differently: %SERIAL_KEY% (an integer key the database
// numbers) and %BINARY% (a byte column).
QStringList schemaStatements();
