#pragma once

#include <QSqlDatabase>
#include <QString>

// Brings the plant database to the schema of this program: applies the
// missing steps of migrations() in order (a new database gets them all; a
// database of a release before schema_version existed keeps its tables and
// rows), and refuses a database that is newer. Runs on SQLite (QSQLITE) and
// PostgreSQL (QPSQL); other drivers are refused, because a site on another
// engine brings its own schema.
bool ensureSchema(QSqlDatabase& db, QString* error);
