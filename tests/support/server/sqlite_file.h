#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A SQLite connection of its own on a file; removed with the object.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    QSqlDatabase& db() { return db_; }

    // The first column of every row the statement returns, as text.
    QStringList column(const QString& statement, const QVariantList& values = {});
    int count(const QString& statement, const QVariantList& values = {});

private:
    QString name_;
    QSqlDatabase db_;
};

// The names of the tables and indexes (not the engine's own) of a SQLite database.
QStringList sqliteObjects(SqliteFile& file, const QString& type);
