#include "schema/schema.h"
#include "postgres_server.h"
#include "sqlite_file.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kTables = {
    "activity",      "app_session",    "app_user",        "bay",     "employee",         "greenhouse",
    "ipm_photo",     "ipm_photo_link", "ipm_record",      "logo",    "menu_group",       "module",
    "module_access", "module_group",   "module_log",      "path",    "period",           "phase",
    "plant_lookup",  "section",        "shared_lookup",   "shift",   "shift_assignment", "skill",
    "supervisor",    "team",           "team_assignment", "variety", "work_data",        "worker",
    "worker_note",   "write_key",
};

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

void checkConstraints(QSqlDatabase& db) {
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

    ASSERT_TRUE(execute(file.db(), "INSERT INTO app_user VALUES ('SUPER', 'hash')"));
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    EXPECT_EQ(sqliteObjects(file, "table"), kTables);
    EXPECT_EQ(sqliteObjects(file, "index"), indexes);
    EXPECT_EQ(file.count("SELECT COUNT(*) FROM app_user"), 1);
}

TEST(SchemaSqlite, FailingStatementLeavesNoHalfSchema) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    ASSERT_TRUE(execute(file.db(), "CREATE TABLE period (category TEXT)"));
    QString error;
    EXPECT_FALSE(ensureSchema(file.db(), &error));
    EXPECT_TRUE(error.contains("end_date")) << error.toStdString();
    EXPECT_EQ(sqliteObjects(file, "table"), QStringList{"period"});
}

TEST(SchemaSqlite, KeysAndChecksAllowWhatTheClientDoes) {
    QTemporaryDir folder;
    SqliteFile file(folder.filePath("plant.db"));
    ASSERT_TRUE(execute(file.db(), "PRAGMA foreign_keys = ON"));
    QString error;
    ASSERT_TRUE(ensureSchema(file.db(), &error)) << error.toStdString();
    checkConstraints(file.db());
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
        ASSERT_TRUE(ensureSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(ensureSchema(db, &error)) << error.toStdString();
        QSqlQuery tables(db);
        ASSERT_TRUE(tables.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"));
        QStringList names;
        while (tables.next()) names << tables.value(0).toString();
        names.sort();
        EXPECT_EQ(names, kTables);
        checkConstraints(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("schema-postgres");
}

}  // namespace
