#pragma once

#include <QSqlDatabase>
#include <QString>

// Creates every table and index of the plant database that is missing, in one
// transaction; what exists is left as it is. Runs on SQLite (QSQLITE) and
// PostgreSQL (QPSQL); other drivers are refused, because a site on another
// engine brings its own schema.
bool ensureSchema(QSqlDatabase& db, QString* error);
