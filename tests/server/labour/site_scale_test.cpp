// A plant bigger than the demo goes through the same path as the site scale
// (written a worker at a time), kept small enough for a test.
#include "labour_rig.h"

#include "demo/demo_data.h"

#include <QSqlQuery>
#include <QTextStream>

#include <gtest/gtest.h>

#include <set>

namespace labour_test {
namespace {

// Builds a small plant in a temporary file, serves that file as the first configured database and
// asks for today's worker list as SUPER. It then opens the file directly to compare a stored total
// with the work rows.
TEST(SiteScaleDemo, WorkersOfEveryTeamAreListedForSuperWithTheirWorkAndTotals) {
    QTemporaryDir folder;
    const QString file = folder.filePath("site.sqlite");
    DemoScale scale = DemoScale::site();
    // Up to worker 1120 and sixty days keep the run short yet leave more than 100 workers; the
    // checks below on 1100, 1120 and the 59 days depend on these two values.
    scale.lastWorker = 1120;
    scale.days = 60;
    QString output, error;
    QTextStream out(&output);
    ASSERT_TRUE(createDemoDatabase(file, 3, QDate::currentDate(), scale, out, &error)) << error.toStdString();
    server_test::RunningServer server({}, [&](server::Config& config) {
        config.databases.front() = {server_test::kDatabase, QStringLiteral("QSQLITE"), file};
    });
    server_test::WireClient client(server.port());
    client.openSession();
    ASSERT_EQ(client.authenticate(server_test::kDatabase, "SUPER", "super-demo"), "Passed.");

    const server_test::Answer answer =
        client.provider("DSP_0001_Workers", "open", workerListParams(QDate::currentDate()));
    ASSERT_EQ(answer.status, 200) << answer.error();
    const wire::Rows rows = wire::Rows::decode(answer.body);
    std::set<std::string> teams;
    for (const std::string& team : columnText(rows, "TEAMNAME")) teams.insert(team);
    EXPECT_EQ(teams.size(), 10u);
    EXPECT_EQ(teams.count("Packhouse Line 2"), 1u);
    const std::vector<std::string> workers = columnText(rows, "EMPLOYEE");
    EXPECT_EQ(workers.back(), "1120");
    EXPECT_GT(workers.size(), 100u);

    // The totals are updated once the worker's work is written.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("site-check"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(
            query.exec("SELECT COUNT(DISTINCT start_date), MIN(start_date), "
                       "(SELECT total_days FROM worker WHERE employee = 1100) FROM work_data "
                       "WHERE employee = 1100 AND timetype = 1"));
        ASSERT_TRUE(query.next());
        EXPECT_GT(query.value(0).toInt(), 0);
        // Sixty days counted with today reach back to today minus 59, so an earlier date would lie
        // outside the scale.
        EXPECT_GE(query.value(1).toDate(), QDate::currentDate().addDays(-59));
        // The day count is above 0, so a total still at 0 from before the work was written fails
        // here.
        EXPECT_GE(query.value(2).toDouble(), query.value(0).toDouble());
    }
    // This has to follow the inner scope, which destroys the query and the handle; Qt warns when a
    // connection still in use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("site-check"));
}

}  // namespace
}  // namespace labour_test
