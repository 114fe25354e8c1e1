/*
 * Gives a test its own connection to a SQLite file and reads simple answers from it. Errors are
 * recorded as test failures instead of being thrown, so a test goes on after one with an empty
 * list or -1. The other queries here are built on column().
 */
#include "sqlite_file.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

// The random name keeps this connection apart from others in the process, even ones on the same
// file.
SqliteFile::SqliteFile(const QString& path) : name_(QUuid::createUuid().toString()) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
}

SqliteFile::~SqliteFile() {
    db_.close();
    // The handle must be let go before removeDatabase(), or Qt reports the connection as still in
    // use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QStringList SqliteFile::column(const QString& statement, const QVariantList& values) {
    QSqlQuery query(db_);
    QStringList result;
    if (!query.prepare(statement)) {
        ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        return result;
    }
    // Positions count from 0, so values[0] goes to the first "?".
    for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(int(i), values[i]);
    if (!query.exec()) {
        ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        return result;
    }
    while (query.next()) result << query.value(0).toString();
    return result;
}

// -1 stands for no row or a failed statement, which keeps both apart from a real count of 0.
int SqliteFile::count(const QString& statement, const QVariantList& values) {
    const QStringList rows = column(statement, values);
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

// The filter drops names such as sqlite_autoindex_..., which SQLite gives to the indexes it makes
// itself. Sorting lets a test compare the list with a fixed one.
QStringList sqliteObjects(SqliteFile& file, const QString& type) {
    return file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                      "ORDER BY name"),
                       {type});
}
