// The demo plant through the real server, as the scout's tablet sees it.
#include "ipm_plant.h"

#include "demo/demo_data.h"

#include <QTemporaryDir>

#include <set>

namespace server_test {
namespace {

using wire::Value;

class IpmDemo : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QString file = folder->filePath("demo.sqlite");
        QString output;
        QTextStream out(&output);
        QString error;
        if (!createDemoDatabase(file, 1, out, &error)) throw std::runtime_error(error.toStdString());
        server = new RunningServer({}, [&](server::Config& config) {
            config.databases.push_back({QStringLiteral("DEMOIPM"), QStringLiteral("QSQLITE"), file});
        });
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    void SetUp() override {
        client.openSession();
        ASSERT_EQ(client.authenticate("DEMOIPM", "SCOUT", "scout-demo"), "Passed.");
    }
    wire::Rows rows(const std::string& provider, const std::vector<wire::Param>& params = {}) {
        const Answer answer = client.provider(provider, "open", params);
        EXPECT_EQ(answer.status, 200) << provider << ": " << answer.error();
        return wire::Rows::decode(answer.status == 200 ? answer.body : R"({"columns":[],"rows":[]})");
    }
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
    const std::vector<wire::Param> range{{"USERID1", Value::integer(104500000)},
                                         {"USERID2", Value::integer(104500000)},
                                         {"USERID3", Value::integer(104599999)}};
    EXPECT_GT(rows("D0016_NewIPMID", range).integer(0, 0), 104500000);
    EXPECT_GT(rows("D0018_NewIPMPhotoID", range).integer(0, 0), 104500000);
}

TEST_F(IpmDemo, LookupsCarryTheTemplateSettingsBeforeTheTypes) {
    const wire::Rows lookups = rows("DSP_0012_IPM_LOOKUPS");
    int settings = -1, types = -1, greenhouses = 0, paths = 0;
    for (std::size_t r = 0; r < lookups.rowCount(); ++r) {
        const std::int64_t group = lookups.integer(r, 0);
        if (group == 207 && settings < 0) settings = int(r);
        if (group == 182 && types < 0) types = int(r);
        greenhouses += group == 1001;
        paths += group == 1007;
    }
    EXPECT_GE(settings, 0);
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
    std::set<std::string> starts;
    for (std::size_t r = 0; r < weeks.rowCount(); ++r) starts.insert(std::string(weeks.text(r, 0)));
    EXPECT_GE(starts.size(), 11u);
}

}  // namespace
}  // namespace server_test
