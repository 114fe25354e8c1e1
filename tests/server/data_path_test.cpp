/*
 * Checks what happens to a call's SQL and its answer on either side of the database: named
 * placeholders become numbered ones, a cell is written as JSON by its column's type, and prepared
 * statements run against a real SQLite file. The first two are tables of cases run through one
 * test body each; a case's name becomes part of the test's name, so it must be unique and made of
 * letters and digits. The SQLite tests get a fresh folder each, with a table t of 1, 2 and 3 made
 * through the plain sqlite3 interface before the connection under test opens the file.
 */
#include "db/placeholders.h"
#include "db/sqlite_connection.h"
#include "sql_values.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace server_test {
namespace {

using server::db::Cell;
using server::db::NumberedSql;
using server::db::numberPlaceholders;

struct NumberingCase {
    const char* name;
    const char* sql;
    const char* numbered;
    // One entry for each distinct name, in the order of the numbers: names[0] belongs to $1,
    // names[1] to $2.
    std::vector<std::string> names;
};

class PlaceholderNumbering : public testing::TestWithParam<NumberingCase> {};

TEST_P(PlaceholderNumbering, NumbersNamesAndLeavesTheRestAlone) {
    const NumberedSql out = numberPlaceholders(GetParam().sql, '$');
    EXPECT_EQ(out.sql, GetParam().numbered);
    EXPECT_EQ(out.names, GetParam().names);
}

// Names match whatever their case: :D and :d both become $1 and leave one entry. A colon starts a
// placeholder only outside quotes and comments, and not where it is doubled, as in a cast, or
// followed by a digit, as in :1. A quote that is not closed takes in the rest of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderNumbering,
    testing::Values(
        NumberingCase{"plain",
                      "SELECT a FROM t WHERE u = :USERNAME AND m = :MODULE",
                      "SELECT a FROM t WHERE u = $1 AND m = $2",
                      {"USERNAME", "MODULE"}},
        NumberingCase{"repeatedNameSameNumber",
                      "WHERE :D BETWEEN s AND e OR :d = x",
                      "WHERE $1 BETWEEN s AND e OR $1 = x",
                      {"D"}},
        NumberingCase{
            "quotedTextUntouched", "SELECT ':NOT', 'it''s :NOT' || :YES", "SELECT ':NOT', 'it''s :NOT' || $1", {"YES"}},
        NumberingCase{"quotedIdentifierUntouched",
                      "SELECT \":NOT\" FROM t WHERE x = :A",
                      "SELECT \":NOT\" FROM t WHERE x = $1",
                      {"A"}},
        NumberingCase{"castUntouched", "SELECT :A::integer, b::text", "SELECT $1::integer, b::text", {"A"}},
        NumberingCase{
            "commentUntouched", "SELECT 1 -- :NOT\nWHERE :A_1 = 2", "SELECT 1 -- :NOT\nWHERE $1 = 2", {"A_1"}},
        NumberingCase{"unclosedQuoteKeptWhole", "SELECT 'open :NOT", "SELECT 'open :NOT", {}},
        NumberingCase{"loneColonKept", "SELECT a :1 FROM t", "SELECT a :1 FROM t", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the database hands over, as the answer writes it.
struct CellCase {
    const char* name;
    // The column's declared type decides the JSON form, not the cell's own kind: the integer 7 in
    // a String column is written with quotes, the text 1234 in an Integer column without.
    wire::Type type;
    Cell cell;
    const char* written;  // the cell's JSON
};

Cell text(std::string_view bytes) { return Cell{Cell::Kind::Text, 0, 0, bytes}; }

class CellWriting : public testing::TestWithParam<CellCase> {};

TEST_P(CellWriting, WritesTheCanonicalForm) {
    std::string out;
    wire::RowsWriter writer(out);
    writer.columns({{"C", GetParam().type}});
    writer.beginRow();
    server::writeCell(writer, GetParam().type, GetParam().cell);
    writer.endRow();
    writer.finish();
    // The answer holds one row of one cell, so the cell starts right after the first "[[" and ends
    // three closing characters before the end of the text. What lies between is compared.
    const std::string prefix = out.substr(0, out.find("[[") + 2);
    EXPECT_EQ(out.substr(prefix.size(), out.size() - prefix.size() - 3), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellWriting,
    testing::Values(CellCase{"null", wire::Type::Integer, Cell{}, "null"},
                    CellCase{"integer", wire::Type::Integer, Cell{Cell::Kind::Integer, -42}, "-42"},
                    CellCase{"integerFromText", wire::Type::Integer, text("1234"), "1234"},
                    CellCase{"floatFromInteger", wire::Type::Float, Cell{Cell::Kind::Integer, 3}, "3"},
                    CellCase{"floatFromText", wire::Type::Float, text("0.125"), "0.125"},
                    CellCase{"sqliteTimeWithMilliseconds", wire::Type::Time, text("07:05:09.000"), "\"07:05:09\""},
                    CellCase{"postgresStampWithSpace", wire::Type::DateTime, text("2026-12-20 07:05:09"),
                             "\"2026-12-20T07:05:09.000\""},
                    CellCase{"postgresStampShortFraction", wire::Type::DateTime, text("2026-12-20 07:05:09.5"),
                             "\"2026-12-20T07:05:09.500\""},
                    CellCase{"postgresStampMicroseconds", wire::Type::DateTime, text("2026-12-20 07:05:09.123456"),
                             "\"2026-12-20T07:05:09.123\""},
                    CellCase{"canonicalStamp", wire::Type::DateTime, text("2026-12-20T07:05:09.123"),
                             "\"2026-12-20T07:05:09.123\""},
                    CellCase{"date", wire::Type::Date, text("2026-02-28"), "\"2026-02-28\""},
                    CellCase{"textEscaped", wire::Type::String, text("a\"b\n"), "\"a\\\"b\\n\""},
                    CellCase{"invalidUtf8Replaced", wire::Type::String, text("a\xff"), "\"a\xef\xbf\xbd\""},
                    CellCase{"integerAsText", wire::Type::String, Cell{Cell::Kind::Integer, 7}, "\"7\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The text starts with a valid number on purpose: reading 12 and dropping the rest would hand out
// a wrong value without a word.
TEST(CellWriting, TextThatIsNoNumberIsRefusedNamingIt) {
    std::string out;
    wire::RowsWriter writer(out);
    writer.columns({{"C", wire::Type::Integer}});
    writer.beginRow();
    try {
        server::writeCell(writer, wire::Type::Integer, text("12 apples"));
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the database returned \"12 apples\" where a integer belongs");
    }
}

class SqliteConnection : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3)", nullptr, nullptr, nullptr);
        // Closed before a test runs, so the connection under test does not share the file with
        // this handle.
        sqlite3_close(raw);
    }
    QString path() const { return dir.filePath("plant.sqlite"); }

    QTemporaryDir dir;
};

// Both statements have the same SQL. Were the running one lent again, binding LOW = 3 would
// restart it and outer would lose its place in the rows.
TEST_F(SqliteConnection, AStatementStillRunningIsNotLentTwice) {
    const auto connection = server::db::openSqlite(path());
    const std::string sql = "SELECT n FROM t WHERE n >= :LOW ORDER BY n";
    auto outer = connection->statement(sql);
    outer->run({wire::Value::integer(1)});
    ASSERT_TRUE(outer->next());
    {
        auto inner = connection->statement(sql);
        inner->run({wire::Value::integer(3)});
        ASSERT_TRUE(inner->next());
        EXPECT_EQ(inner->cell(0).integer, 3);
    }
    // outer stood on 1 before inner came and went, so its next row must be 2.
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->cell(0).integer, 2);
}

// The statement is let go at the end of each pass, so the next pass can be given the same one
// again. The table holds 1, 2 and 3, so the count is 4 - low: 1, 3 and 2 for the lows 3, 1 and 2.
// A value or row left from the pass before would give another count.
TEST_F(SqliteConnection, AKeptStatementRunsAgainWithNewValues) {
    const auto connection = server::db::openSqlite(path());
    for (const int low : {3, 1, 2}) {
        auto statement = connection->statement("SELECT COUNT(*) FROM t WHERE n >= :LOW");
        statement->run({wire::Value::integer(low)});
        ASSERT_TRUE(statement->next());
        EXPECT_EQ(statement->cell(0).integer, 4 - low);
    }
}

TEST_F(SqliteConnection, OpensInWriteAheadLogModeAndNeverCreatesAFile) {
    const auto connection = server::db::openSqlite(path());
    auto mode = connection->statement("PRAGMA journal_mode");
    mode->run({});
    ASSERT_TRUE(mode->next());
    EXPECT_EQ(mode->cell(0).bytes, "wal");
    // SQLite creates a missing file by default; here a wrong path must be an error and leave no
    // empty database behind.
    EXPECT_THROW(server::db::openSqlite(dir.filePath("missing.sqlite")), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.sqlite")));
}

}  // namespace
}  // namespace server_test
