// The plant database's schema as numbered steps. A database records the
// steps it has in schema_version; at start the server applies the missing
// ones in order, each in a transaction of its own, and refuses a database
// whose version is newer than it knows.
//
// A change of the schema is a new step at the end of the list, never an edit
// of an earlier one: sites' databases have those already.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

struct Migration {
    int version;
    QString name;
    // May use the placeholders %SERIAL_KEY% and %BINARY% (schema_tables.h).
    QStringList statements;
};

// Every step, numbered from 1 without a gap.
const std::vector<Migration>& migrations();

// The highest step recorded in `db`, 0 for a database without schema_version.
// -1 when it cannot be read.
int schemaVersion(QSqlDatabase& db, QString* error = nullptr);

// Applies the steps of `steps` above the database's version, in order. A
// step that fails is rolled back whole, and the steps before it stay.
bool migrate(QSqlDatabase& db, const std::vector<Migration>& steps, QString* error);
