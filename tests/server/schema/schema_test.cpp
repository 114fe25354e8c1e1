/*
 * Checks how ensureSchema and migrate create, upgrade and refuse databases, on SQLite files in
 * temporary folders and on a PostgreSQL server where one can be started. Both engines are held to
 * the same table list and the same constraint cases. Progress is recorded in the table
 * schema_version, one row per applied step, and the tests read it to see where a run stopped. The
 * upgrade test takes digests of the rows before ensureSchema runs, compares them afterwards over
 * the columns that existed then, and finally compares the schema with that of a new database.
 */
#include "schema/migrations.h"
#include "schema/schema.h"
#include "postgres_server.h"
#include "sqlite_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Compared as an ordered list, so a new table has to be entered at its sorted place.
// schema_version is in it because the migration creates that table in the same database.
const QStringList kTables = {
    "activity",      "app_session",    "app_user",        "bay",     "employee",         "exception_review",
    "greenhouse",    "ipm_number_block", "ipm_photo",     "ipm_photo_link", "ipm_record", "ipm_record_place",
    "ipm_resolution", "ipm_threshold", "logo",            "menu_group", "module",        "module_access",
    "module_group",  "module_log",     "path",            "period",  "phase",            "plant_lookup",
    "punch_audit",   "punch_reason",
    "schema_version", "section",      "shared_lookup",   "shift",   "shift_assignment", "skill",
    "supervisor",    "team",           "team_assignment", "variety", "work_data",        "worker",
    "worker_note",   "write_key",
};

// Reports failure only through its result, because for many callers a refused statement is the
// expected outcome.
bool execute(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    return query.exec(statement);
}

// What the keys and checks must allow and refuse, on any engine.
struct ConstraintCase {
    const char* what;
    const char* statement;
    bool accepted;
};
// The cases run in this order on one database and build on each other: the repeated link is a
// duplicate only because the first case stored it. No case creates the record 4200001, so the
// first one does show a link without its record. The two notes mark the length limit of the
// modifier, 8 characters accepted and 9 refused.
const ConstraintCase kConstraintCases[] = {
    {"a photo linked before its record exists",
     "INSERT INTO ipm_photo_link VALUES (7, 4200001, '2026-01-05 10:00:00', 'SCOUT')", true},
    {"a link to a photo that does not exist",
     "INSERT INTO ipm_photo_link VALUES (8, 4200001, '2026-01-05 10:00:00', 'SCOUT')", false},
    {"the same link twice", "INSERT INTO ipm_photo_link VALUES (7, 4200001, '2026-01-05 10:00:00', 'SCOUT')", false},
    {"team visibility row of module -5",
     "INSERT INTO module_access (username, module, submodule) VALUES ('SUPER', -5, 3)", true},
    {"access of an unknown user", "INSERT INTO module_access (username, module) VALUES ('NOBODY', 190)", false},
    {"a note by an eight-character author",
     "INSERT INTO worker_note (employee, note_date, comment, modified, modifier) "
     "VALUES (1001, '2026-01-05', 'ok', '2026-01-05 10:00:00', 'ABCDEFGH')",
     true},
    {"a note by a nine-character author",
     "INSERT INTO worker_note (employee, note_date, comment, modified, modifier) "
     "VALUES (1001, '2026-01-05', 'long', '2026-01-05 10:00:00', 'ABCDEFGHI')",
     false},
    {"a punch of an unknown employee",
     "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, "
     "week_number, duration, activity, timetype, modifier, modified) VALUES (999, "
     "'2026-01-05 10:00:00', '2026-01-05', '2026-01-05 10:00:00', '2026-01-05', 2026, 2, "
     "'00:00:00', 101, 0, 'SUPER', '2026-01-05 10:00:00')",
     false},
    {"a lookup row stored twice",
     "INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES "
     "(183, 2, 20, 'Medium'), (183, 2, 20, 'Medium')",
     true},
    {"a module log row numbered by the database",
     "INSERT INTO module_log (username, stamp, module) VALUES "
     "('SUPER', '2026-01-05 10:00:00', 2001)",
     true},
};

// Needs a finished schema without these rows, and on SQLite foreign keys switched on. It must not
// run inside a transaction: after one refused statement PostgreSQL rejects everything else until
// the rollback, and later cases would fail for the wrong reason. A failed ASSERT leaves only this
// function, not the calling test.
void checkConstraints(QSqlDatabase& db) {
    // These rows are the parents the cases refer to: user SUPER, person 1001 as both employee and
    // worker, and photo 7. With them in place, an accepted case cannot fail for lack of a parent.
    for (const char* setup : {"INSERT INTO app_user VALUES ('SUPER', 'x')",
                              "INSERT INTO employee (employee, first_name) VALUES (1001, 'Ann')",
                              "INSERT INTO worker (employee) VALUES (1001)",
                              "INSERT INTO ipm_photo (photo_id, photo, modified, modifier) VALUES (7, 'jpeg', "
                              "'2026-01-05 10:00:00', 'SCOUT')"})
        ASSERT_TRUE(execute(db, QString::fromLatin1(setup))) << setup;
    for (const ConstraintCase& item : kConstraintCases)
        EXPECT_EQ(execute(db, QString::fromLatin1(item.statement)), item.accepted) << item.what;
}

TEST(SchemaSqlite, CreatesEverythingOnceAndKeepsWhatIsThere) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    QString error;
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    EXPECT_EQ(sqliteObjects(file, "table"), kTables);
    const QStringList indexes = sqliteObjects(file, "index");
    EXPECT_TRUE(indexes.contains("work_data_by_day")) << indexes.join(' ').toStdString();

    // The row put in between the two runs shows that the second one does not drop and rebuild the
    // tables, which equal name lists alone would not reveal.
    ASSERT_TRUE(execute(file.db(), "INSERT INTO app_user VALUES ('SUPER', 'hash')"));
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    EXPECT_EQ(sqliteObjects(file, "table"), kTables);
    EXPECT_EQ(sqliteObjects(file, "index"), indexes);
    EXPECT_EQ(file.count("SELECT COUNT(*) FROM app_user"), 1);
}

TEST(SchemaSqlite, FailingStatementLeavesNoHalfSchema) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    // A period table without end_date stands in the way, so step 1 fails at a statement that needs
    // that column.
    ASSERT_TRUE(execute(file.db(), "CREATE TABLE period (category TEXT)"));
    QString error;
    EXPECT_FALSE(ensureSchema(file.db(), &error));
    EXPECT_TRUE(error.contains("end_date")) << error.toStdString();
    EXPECT_TRUE(error.contains("step 1")) << error.toStdString();
    // Whatever step 1 had created before the failure must be gone. The table made by the test
    // stays, and so does schema_version, which is not undone with the step; version 0 means that
    // no step is recorded.
    EXPECT_EQ(sqliteObjects(file, "table"), (QStringList{"period", "schema_version"}));
    EXPECT_EQ(schemaVersion(file.db()), 0);
}

TEST(SchemaSqlite, KeysAndChecksAllowWhatTheClientDoes) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    ASSERT_TRUE(execute(file.db(), "PRAGMA foreign_keys = ON"));
    QString error;
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    checkConstraints(file.db());
}

// Every table's columns and every index, as SQLite states them.
QStringList sqliteSchema(SqliteFile& file) {
    QStringList schema;
    for (const QString& table : sqliteObjects(file, "table")) {
        QSqlQuery columns(file.db());
        columns.exec("PRAGMA table_info(" + table + ")");
        while (columns.next())
            schema << table + "." + columns.value(1).toString() + " " + columns.value(2).toString() +
                          (columns.value(3).toBool() ? " NOT NULL" : "") + " " + columns.value(4).toString();
    }
    return schema + sqliteObjects(file, "index");
}

// Each table's rows in a fixed order, blobs included, as one digest per table.
// Each table's columns, by name.
std::map<QString, QStringList> tableColumns(SqliteFile& file) {
    std::map<QString, QStringList> columns;
    for (const QString& table : sqliteObjects(file, "table")) {
        // Taken before an upgrade and handed to rowDigests afterwards, this list keeps the second
        // digest to the columns that the first one covered.
        const QSqlRecord record = file.db().record(table);
        for (int column = 0; column < record.count(); ++column) columns[table] << record.fieldName(column);
    }
    return columns;
}

// Each table's rows, over the columns given for it (all of them otherwise):
// a column a later step adds changes no row that was there.
std::map<QString, QByteArray> rowDigests(SqliteFile& file, const std::map<QString, QStringList>& columnsOf = {}) {
    std::map<QString, QByteArray> digests;
    for (const QString& table : sqliteObjects(file, "table")) {
        // An upgrade adds rows here by design, so this table cannot keep its digest.
        if (table == "schema_version") continue;
        const auto named = columnsOf.find(table);
        // A table that is not in the map is read with all its columns; after an upgrade that is a
        // table which did not exist before.
        const QString columns = named == columnsOf.end() ? QStringLiteral("*") : named->second.join(", ");
        QSqlQuery rows(file.db());
        // Sorting by position works without knowing the column names, but needs at least two
        // columns in each table.
        EXPECT_TRUE(rows.exec("SELECT " + columns + " FROM " + table + " ORDER BY 1, 2")) << table.toStdString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int count = 0;
        // Hex never contains "|", so the separator keeps neighbouring values apart: "ab","c"
        // becomes 6162|63| and "a","bc" becomes 61|6263|. A null adds an N, which tells it from an
        // empty value.
        for (; rows.next(); ++count)
            for (int column = 0; column < rows.record().count(); ++column)
                hash.addData(rows.value(column).toByteArray().toHex() + (rows.value(column).isNull() ? "N|" : "|"));
        // The row count is put after the digest so that a mismatch shows at once whether rows were
        // lost or only changed.
        digests[table] = hash.result().toHex() + " " + QByteArray::number(count);
    }
    return digests;
}

TEST(SchemaSqlite, UpgradesTheLastReleasesDatabaseKeepingEveryRow) {
    QTemporaryDir folder;
    QFile fixture(QStringLiteral(ULMIRA_SCHEMA_FIXTURES "/release-1.1.3.20.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    {
        // The dump holds many statements, and Qt's SQLite driver runs one per call, so it is
        // loaded through sqlite3_exec. This connection is closed before SqliteFile opens the same
        // file.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(qPrintable(folder.filePath("old.db")), &raw), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, fixture.readAll().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }
    SqliteFile old(folder.filePath("old.db"));
    const std::map<QString, QByteArray> before = rowDigests(old);
    const std::map<QString, QStringList> columnsBefore = tableColumns(old);
    // Guards against a dump that loaded little or nothing, in which case the comparison below
    // would pass without comparing much. Version 0 means that the old database has its tables but
    // no recorded step, so all steps run over what is already there.
    ASSERT_GT(before.size(), 20u);
    ASSERT_EQ(schemaVersion(old.db()), 0);

    QString error;
    ASSERT_TRUE(ensureSchema(old.db(), &error)) << error.toStdString();
    EXPECT_EQ(schemaVersion(old.db()), migrations().back().version);
    EXPECT_EQ(old.count("SELECT COUNT(*) FROM schema_version"), int(migrations().size()));
    // Tables that the upgrade added have no earlier digest and are passed over.
    for (const auto& [table, digest] : rowDigests(old, columnsBefore))
        if (before.count(table)) EXPECT_EQ(digest, before.at(table)) << table.toStdString();
    EXPECT_GT(old.count("SELECT COUNT(*) FROM work_data"), 0);

    SqliteFile fresh(folder.filePath("fresh.db"));
    ASSERT_TRUE(ensureSchema(fresh.db(), &error)) << error.toStdString();
    EXPECT_EQ(sqliteSchema(old), sqliteSchema(fresh)) << "an upgraded database has the schema of a new one";
}

TEST(SchemaSqlite, StepsApplyInOrderEachUndoneWholeWhenItFails) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    const Migration first{1, "a table", {"CREATE TABLE crop (id INTEGER PRIMARY KEY, name TEXT)"}};
    const Migration second{2, "a row", {"INSERT INTO crop VALUES (1, 'tomato')"}};
    // The first statement is valid and only the second has the typo, so the step fails when the
    // column has already been added and there is something to undo.
    const Migration broken{3, "a column and a typo", {"ALTER TABLE crop ADD COLUMN sown DATE", "INSRT INTO crop"}};
    const Migration mended{3, "a column", {"ALTER TABLE crop ADD COLUMN sown DATE"}};
    QString error;
    EXPECT_FALSE(migrate(file.db(), {first, second, broken}, &error));
    EXPECT_TRUE(error.contains("step 3 (a column and a typo)")) << error.toStdString();
    EXPECT_EQ(schemaVersion(file.db()), 2);
    EXPECT_EQ(file.column("SELECT name FROM crop"), QStringList{"tomato"});
    EXPECT_FALSE(execute(file.db(), "SELECT sown FROM crop")) << "the failed step's first statement stayed";

    // The mended step keeps number 3, one above the recorded version 2, so it is the only one left
    // to run. Repeating the earlier steps would fail, on the existing table or on key 1.
    ASSERT_TRUE(migrate(file.db(), {first, second, mended}, &error)) << error.toStdString();
    EXPECT_EQ(file.column("SELECT version || ' ' || name FROM schema_version ORDER BY version"),
              (QStringList{"1 a table", "2 a row", "3 a column"}));
    EXPECT_EQ(file.column("SELECT name FROM crop"), QStringList{"tomato"}) << "a step already there ran again";
}

TEST(SchemaSqlite, ADatabaseNewerThanTheProgramIsRefusedUntouched) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    QString error;
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    // Derived from the last known step, so the test stays valid when steps are added.
    const int newer = migrations().back().version + 1;
    ASSERT_TRUE(execute(file.db(), QString("INSERT INTO schema_version VALUES (%1, 'from a later release', "
                                           "'2027-01-01 00:00:00')")
                                       .arg(newer)));
    const QStringList schema = sqliteSchema(file);
    EXPECT_FALSE(ensureSchema(file.db(), &error));
    EXPECT_TRUE(error.contains(QString("schema version %1, newer than this ulmira-server knows").arg(newer)))
        << error.toStdString();
    EXPECT_EQ(sqliteSchema(file), schema);
}

TEST(SchemaPostgres, CreatesEverythingTwiceWithTheSameKeys) {
    if (PostgresServer::programFolder().isEmpty()) GTEST_SKIP() << "no PostgreSQL server programs installed";
    if (!QSqlDatabase::isDriverAvailable("QPSQL")) GTEST_SKIP() << "no Qt PostgreSQL driver";
    PostgresServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "schema-postgres");
        db.setHostName("127.0.0.1");
        db.setPort(server.port());
        db.setUserName("postgres");
        db.setDatabaseName("postgres");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // The second run must succeed on the finished schema, just as on SQLite.
        ASSERT_TRUE(ensureSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(ensureSchema(db, &error)) << error.toStdString();
        QSqlQuery tables(db);
        ASSERT_TRUE(tables.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"));
        QStringList names;
        while (tables.next()) names << tables.value(0).toString();
        // The query states no order, so the names are sorted to match kTables.
        names.sort();
        EXPECT_EQ(names, kTables);
        checkConstraints(db);
        db.close();
    }
    // Qt wants a connection removed only when no handle or query uses it any more, which is why db
    // and tables live in the block above.
    QSqlDatabase::removeDatabase("schema-postgres");
}

}  // namespace
