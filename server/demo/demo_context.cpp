/*
 * Runs the demo's SQL with bound values and turns a failed prepare or exec into a DemoError that
 * carries the driver's message.
 */
#include "demo/demo_context.h"

#include <QSqlError>

TableWriter::TableWriter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : table_(table), query_(db) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    // Table and column names become part of the text, since placeholders can stand only for
    // values.
    const QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    if (!query_.prepare(statement))
        throw DemoError(QStringLiteral("Cannot prepare the insert into %1: %2").arg(table, query_.lastError().text()));
}

void TableWriter::add(const QVariantList& values) {
    // Values are matched by position, so a row must follow the column order given to the
    // constructor.
    for (qsizetype i = 0; i < values.size(); ++i) query_.bindValue(int(i), values[i]);
    if (!query_.exec())
        throw DemoError(QStringLiteral("Cannot insert into %1: %2").arg(table_, query_.lastError().text()));
}

// Prepares anew on each call, so it suits single statements; TableWriter keeps its query for many
// rows.
void execDemo(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw DemoError(QStringLiteral("Cannot prepare: %1: %2").arg(statement, query.lastError().text()));
    for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(int(i), values[i]);
    if (!query.exec())
        throw DemoError(QStringLiteral("Statement failed: %1: %2").arg(statement, query.lastError().text()));
}
