#include "schema/schema.h"

#include "schema/schema_tables.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

struct EngineTypes {
    QString serialKey;
    QString binary;
    QString quiet;  // keeps "already exists, skipping" notices out of the server's log
    // Server instances starting together on one database would otherwise
    // race to create the same table, and one of them would fail.
    QString serialise;
};

bool typesFor(const QString& driver, EngineTypes* types) {
    if (driver == QLatin1String("QSQLITE")) {
        *types = {QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("BLOB"), QString(), QString()};
        return true;
    }
    if (driver == QLatin1String("QPSQL")) {
        *types = {QStringLiteral("SERIAL PRIMARY KEY"), QStringLiteral("BYTEA"),
                  QStringLiteral("SET LOCAL client_min_messages = warning"),
                  QStringLiteral("SELECT pg_advisory_xact_lock(7310562)")};
        return true;
    }
    return false;
}

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool ensureSchema(QSqlDatabase& db, QString* error) {
    EngineTypes types;
    if (!typesFor(db.driverName(), &types))
        return fail(error, QStringLiteral("The plant database schema cannot be created on driver %1; "
                                          "use QSQLITE or QPSQL.")
                               .arg(db.driverName()));
    if (!db.isOpen()) return fail(error, QStringLiteral("The plant database is not open."));
    if (!db.transaction())
        return fail(error, QStringLiteral("Cannot start the schema transaction: %1").arg(db.lastError().text()));

    QSqlQuery query(db);
    QStringList statements = schemaStatements();
    for (const QString& first : {types.serialise, types.quiet})
        if (!first.isEmpty()) statements.prepend(first);
    for (QString statement : statements) {
        statement.replace(QLatin1String("%SERIAL_KEY%"), types.serialKey);
        statement.replace(QLatin1String("%BINARY%"), types.binary);
        if (!query.exec(statement)) {
            const QString message =
                QStringLiteral("Schema statement failed: %1\n%2").arg(query.lastError().text(), statement);
            query.finish();
            db.rollback();
            return fail(error, message);
        }
    }
    query.finish();
    if (!db.commit()) return fail(error, QStringLiteral("Cannot commit the schema: %1").arg(db.lastError().text()));
    return true;
}
