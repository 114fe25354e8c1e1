// The shared SQL pieces on each engine, over values no provider's window of
// days reaches: every month and weekday, leap days, centuries.
#include "labour_fixture.h"

#include "labour/labour_sql.h"

#include <QSqlQuery>

namespace labour_test {
namespace {

using Cases = std::vector<std::pair<QVariant, QString>>;

// Runs one SQL expression over a table of given values on the engine under test and compares the
// text of the results with the text each case expects.
class SqlPieces : public LabourSuite {
protected:
    // The expression over a column `v` of the given type, one row per case.
    void expectPiece(const QString& table, const QString& type, const QString& expression, const Cases& cases) {
        // No values: PostgreSQL runs the statement unprepared.
        QSqlQuery query(rig->db());
        // The engine hands out the ids as the rows are inserted, through SERIAL on PostgreSQL and
        // INTEGER PRIMARY KEY elsewhere, so ORDER BY id returns the results in the order of the
        // cases.
        ASSERT_TRUE(
            query.exec(QStringLiteral("CREATE TABLE %1 (id %2, v %3)")
                           .arg(table, rig->db().driverName() == "QPSQL" ? "SERIAL" : "INTEGER PRIMARY KEY", type)));
        QStringList expected;
        for (const auto& [value, result] : cases) {
            rig->exec(QStringLiteral("INSERT INTO %1 (v) VALUES (?)").arg(table), {value});
            expected << result;
        }
        // One arg call fills both places at once, so a percent sign inside the expression is not
        // taken for another place to fill.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(expression, table)));
        QStringList results;
        while (query.next()) results << query.value(0).toString();
        // Comparing whole lists also catches a missing or an extra row.
        EXPECT_EQ(results, expected);
    }
};

TEST_P(SqlPieces, DayLabelSpellsMonthAndWeekdayInEnglish) {
    // 2000 has a 29 February and 2100 has none. A rule that only divides the year by four would
    // put 1 March 2100 one weekday late, on a Tuesday.
    expectPiece("piece_day", "DATE", server::labour::englishDayLabel("v"),
                {{QDate(2019, 8, 9), "2019-Aug-09-Fri"},
                 {QDate(2024, 1, 1), "2024-Jan-01-Mon"},
                 {QDate(2024, 2, 29), "2024-Feb-29-Thu"},
                 {QDate(2023, 3, 5), "2023-Mar-05-Sun"},
                 {QDate(2019, 4, 9), "2019-Apr-09-Tue"},
                 {QDate(2019, 5, 15), "2019-May-15-Wed"},
                 {QDate(2019, 6, 15), "2019-Jun-15-Sat"},
                 {QDate(2019, 7, 20), "2019-Jul-20-Sat"},
                 {QDate(2000, 9, 30), "2000-Sep-30-Sat"},
                 {QDate(2100, 10, 1), "2100-Oct-01-Fri"},
                 {QDate(2026, 11, 22), "2026-Nov-22-Sun"},
                 {QDate(2026, 12, 31), "2026-Dec-31-Thu"},
                 {QDate(2000, 2, 29), "2000-Feb-29-Tue"},
                 {QDate(2100, 3, 1), "2100-Mar-01-Mon"}});
}

TEST_P(SqlPieces, HoursHaveTwoDecimalsRoundedHalfUp) {
    // 18 seconds are exactly 0.005 hours and round up to 0.01, while 17 are about 0.0047 and stay
    // 0.00. 35982 seconds are 9.995 hours, which a binary double cannot hold exactly, yet the text
    // must be 10.00.
    expectPiece("piece_seconds", "INTEGER", server::labour::hoursText("v"),
                {{0, "0.00"},
                 {17, "0.00"},
                 {18, "0.01"},
                 {900, "0.25"},
                 {27000, "7.50"},
                 {27060, "7.52"},
                 {35982, "10.00"},
                 {35981, "9.99"},
                 {360000, "100.00"},
                 {3600 * 24 * 3, "72.00"}});
}

TEST_P(SqlPieces, TimeOfDayOfAStamp) {
    // The fraction of a second is cut, not rounded: 23:59:59.999 stays 23:59:59, where rounding
    // would turn it into midnight.
    expectPiece("piece_stamp", "TIMESTAMP", server::labour::timeOfDay("v"),
                {{QDateTime(QDate(2026, 3, 28), QTime(2, 30, 5)), "02:30:05"},
                 {QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59, 999)), "23:59:59"},
                 {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "00:00:00"}});
}

LABOUR_ENGINES(SqlPieces);

}  // namespace
}  // namespace labour_test
