/*
 * Runs the program's own list of migration steps against an open database.
 */
#include "schema/schema.h"

#include "schema/migrations.h"

bool ensureSchema(QSqlDatabase& db, QString* error) { return migrate(db, migrations(), error); }
