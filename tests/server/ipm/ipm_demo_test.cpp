// The demo plant through the real server, as the scout's tablet sees it.
#include "ipm_plant.h"

#include "demo/demo_data.h"

#include <QTemporaryDir>

#include <set>

namespace server_test {
namespace {

using wire::Value;

// Creates the demo database once for the suite and serves it to all the tests, each of which logs
// in as SCOUT with a client of its own and reads through the providers. The server has to be
// running before a fixture object is made, because the client takes its port while being
// constructed. Dates are counted back from today, so the expectations hold relative to the day of
// the run.
class IpmDemo : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QString file = folder->filePath("demo.sqlite");
        QString output;
        QTextStream out(&output);
        QString error;
        // Throwing stops the setup before a server is made on an unusable file, and carries the
        // reason into the test report.
        if (!createDemoDatabase(file, 1, out, &error)) throw std::runtime_error(error.toStdString());
        // DEMOIPM is the name that SetUp authenticates against; the two must agree.
        server = new RunningServer({}, [&](server::Config& config) {
            config.databases.push_back({QStringLiteral("DEMOIPM"), QStringLiteral("QSQLITE"), file});
        });
    }
    // The server goes before the folder, because deleting a QTemporaryDir by default removes the
    // directory, with the database file that is being served.
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    void SetUp() override {
        client.openSession();
        ASSERT_EQ(client.authenticate("DEMOIPM", "SCOUT", "scout-demo"), "Passed.");
    }
    // A status other than 200 fails the test but does not stop it: an empty table is decoded
    // instead, so an error body is never read as rows.
    wire::Rows rows(const std::string& provider, const std::vector<wire::Param>& params = {}) {
        const Answer answer = client.provider(provider, "open", params);
        EXPECT_EQ(answer.status, 200) << provider << ": " << answer.error();
        return wire::Rows::decode(answer.status == 200 ? answer.body : R"({"columns":[],"rows":[]})");
    }
    // Gives yyyy-MM-dd, ten characters, which is why a date with a time is cut to ten before it is
    // compared.
    static std::string daysBack(int days) {
        return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString();
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline RunningServer* server = nullptr;
    WireClient client{server->port()};
};

TEST_F(IpmDemo, ScoutsLastPunchIsTodaysSoTheLocationIsPrefilled) {
    const wire::Rows punch = rows("D0017_LastPunch", {{"USERNAME", Value::string("SCOUT")}});
    ASSERT_EQ(punch.rowCount(), 1u);
    EXPECT_EQ(punch.integer(0, 0), 1045);
    EXPECT_EQ(punch.text(0, 1).substr(0, 10), daysBack(0));
    EXPECT_FALSE(punch.isNull(0, 2));
}

TEST_F(IpmDemo, ScoutsNextNumberFollowsHisOwnRecords) {
    // The range starts at 1045 × 100000 = 104500000, where 1045 is the number in the first column
    // of the scout's last punch, and ends just before 1046 × 100000.
    const std::vector<wire::Param> range{{"USERID1", Value::integer(104500000)},
                                         {"USERID2", Value::integer(104500000)},
                                         {"USERID3", Value::integer(104599999)}};
    EXPECT_GT(rows("D0016_NewIPMID", range).integer(0, 0), 104500000);
    EXPECT_GT(rows("D0018_NewIPMPhotoID", range).integer(0, 0), 104500000);
}

TEST_F(IpmDemo, LookupsCarryTheTemplateSettingsBeforeTheTypes) {
    const wire::Rows lookups = rows("DSP_0012_IPM_LOOKUPS");
    // -1 stands for a group not yet seen. Only the first row of 207 and of 182 is kept, so the
    // check compares where the groups begin.
    int settings = -1, types = -1, greenhouses = 0, paths = 0;
    for (std::size_t r = 0; r < lookups.rowCount(); ++r) {
        const std::int64_t group = lookups.integer(r, 0);
        if (group == 207 && settings < 0) settings = int(r);
        if (group == 182 && types < 0) types = int(r);
        greenhouses += group == 1001;
        paths += group == 1007;
    }
    EXPECT_GE(settings, 0);
    // Also fails if group 182 is missing, as `types` is then still -1.
    EXPECT_GT(types, settings);
    EXPECT_EQ(greenhouses, 6);
    EXPECT_EQ(paths, 24);
}

TEST_F(IpmDemo, ToDoListHistoryAndChartHaveSomethingToShow) {
    EXPECT_GT(rows("D0021_IPMToDoList", {{"SINCE1", Value::date(daysBack(60))}}).rowCount(), 0u);
    EXPECT_GT(rows("D0023_IPMHistory", {{"USERNAME", Value::string("SCOUT")}, {"SINCE1", Value::date(daysBack(30))}})
                  .rowCount(),
              0u);
    const wire::Rows weeks =
        rows("D0024_IPMStickyCardWeeks", {{"GREENHOUSE", Value::integer(3)}, {"SINCE1", Value::date(daysBack(83))}});
    // Several rows may carry the same week, so the set counts distinct starts. From 83 days back
    // up to today is 84 days, or twelve weeks' worth, of which at least eleven must appear.
    std::set<std::string> starts;
    for (std::size_t r = 0; r < weeks.rowCount(); ++r) starts.insert(std::string(weeks.text(r, 0)));
    EXPECT_GE(starts.size(), 11u);
}

// The hottest card of house 2's Thrips heat map in the week of the day.
std::pair<int, int> hottestBay(const wire::Rows& map) {
    // Starting below zero lets a card with a value of 0 win over none at all. Null values are
    // skipped, the first of equal values stays, and a map without values gives {0, -1}.
    int bay = 0, light = -1;
    double hottest = -1;
    for (std::size_t r = 0; r < map.rowCount(); ++r)
        if (!map.isNull(r, 8) && map.real(r, 8) > hottest) {
            hottest = map.real(r, 8);
            bay = int(map.integer(r, 3));
            light = map.isNull(r, 9) ? -1 : int(map.integer(r, 9));
        }
    return {bay, light};
}

TEST_F(IpmDemo, AHotSpotMovesATreatmentWorksAndAnUnreadWeekIsAGap) {
    const auto heatMap = [&](int days) {
        return rows("D0052_IPMHeatMap", {{"GREENHOUSE", Value::integer(2)},
                                         {"IPMTYPE", Value::integer(3)},
                                         {"WEEKDAY", Value::date(daysBack(days))}});
    };
    // The hot spot must have moved from bay 2, 69 days ago, to bay 10 today.
    EXPECT_EQ(hottestBay(heatMap(69)).first, 2);
    EXPECT_EQ(hottestBay(heatMap(0)), std::make_pair(10, 2));  // red

    const wire::Rows sprays = rows("D0060_IPMTreatments", {{"GREENHOUSE", Value::integer(3)},
                                                           {"SINCE1", Value::date(daysBack(83))},
                                                           {"UNTIL1", Value::date(daysBack(0))}});
    ASSERT_EQ(sprays.rowCount(), 1u);
    EXPECT_EQ(sprays.integer(0, 10), 2);  // paths 301 and 302
    // The treatment's number comes from the row just found, which is why the row count is asserted
    // first.
    const wire::Rows effect = rows("D0061_IPMTreatmentEffect",
                                   {{"IPMID", Value::integer(sprays.integer(0, 0))}, {"WEEKS", Value::integer(2)}});
    ASSERT_GT(effect.rowCount(), 0u);
    EXPECT_EQ(effect.integer(0, 2), 1);  // the target first
    EXPECT_GT(effect.integer(0, 3), 0);
    EXPECT_GT(effect.integer(0, 5), 0);
    // The value after must be under a third of the one before: from 30, 9 passes (27 < 30) but 10
    // does not.
    EXPECT_LT(effect.real(0, 6) * 3, effect.real(0, 4)) << effect.real(0, 4) << " before, " << effect.real(0, 6) << " after";

    const wire::Rows items = rows("D0055_IPMOpenItems");
    bool thripsAlert = false;
    // rfind with position 0 tests only the start of the text, so whatever follows the house is
    // left open.
    for (std::size_t r = 0; r < items.rowCount(); ++r)
        thripsAlert = thripsAlert || items.text(r, 12).rfind("Thrips over red at GH2 / ", 0) == 0;
    EXPECT_TRUE(thripsAlert);

    // A week counts as empty only if column 5 is 0 and column 8 is null; a null rather than a zero
    // makes it a gap.
    const auto emptyWeeks = [&](int house) {
        const wire::Rows weeks = rows("D0050_IPMCardDayWeeks", {{"GREENHOUSE", Value::integer(house)},
                                                                {"IPMTYPE", Value::integer(3)},
                                                                {"PATH", Value::integer(0)},
                                                                {"BAY", Value::integer(0)},
                                                                {"SINCE1", Value::date(daysBack(83))},
                                                                {"UNTIL1", Value::date(daysBack(0))}});
        int empty = 0;
        for (std::size_t r = 0; r < weeks.rowCount(); ++r) empty += weeks.integer(r, 5) == 0 && weeks.isNull(r, 8);
        return empty;
    };
    // House 4 is the measure instead of a fixed number, so weeks empty in both houses cancel out:
    // if it has one, house 5 must have two.
    EXPECT_EQ(emptyWeeks(5), emptyWeeks(4) + 1);
}

}  // namespace
}  // namespace server_test
