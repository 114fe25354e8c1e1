// The demo database serves every labour provider as the demo's supervisor
// sees it: the cases its documentation names are there today.
#include "labour_rig.h"

#include "demo/demo_data.h"
#include "demo/demo_workforce.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace labour_test {
namespace {

namespace dw = demo_worker;

// The database and the server are built once for the suite, while each test logs in with its own
// client. The tests only read, so none can disturb another.
class DemoProviders : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QString file = folder->filePath("demo.sqlite");
        QString output, error;
        QTextStream out(&output);
        ASSERT_TRUE(createDemoDatabase(file, 1, out, &error)) << error.toStdString();
        // The demo file takes the place of the first configured database under the usual test
        // name, so clients log in as they do elsewhere.
        server = new server_test::RunningServer({}, [&](server::Config& config) {
            config.databases.front() = {server_test::kDatabase, QStringLiteral("QSQLITE"), file};
        });
    }
    // The server goes first because it works on the file in the folder, and deleting the folder
    // object removes that file.
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }
    // A failed login ends SetUp with a fatal failure, and GoogleTest then leaves out the test's
    // body.
    void SetUp() override {
        client.openSession();
        ASSERT_EQ(client.authenticate(server_test::kDatabase, "SUPER", "super-demo"), "Passed.");
    }

    // Throws on a refusal because ASSERT macros cannot be used in a function that returns a value.
    // GoogleTest reports the exception as a failure of the test.
    wire::Rows open(const std::string& provider, const std::vector<wire::Param>& params = {}) {
        const server_test::Answer answer = client.provider(provider, "open", params);
        if (answer.status != 200) throw std::runtime_error(provider + ": " + answer.error());
        return wire::Rows::decode(answer.body);
    }
    std::vector<std::string> workers(const std::string& provider) {
        return columnText(open(provider, workerListParams(today)), "EMPLOYEE");
    }
    // The lists hold the cells as text, so the number is turned into text before comparing.
    static bool has(const std::vector<std::string>& list, int employee) {
        return std::find(list.begin(), list.end(), std::to_string(employee)) != list.end();
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline server_test::RunningServer* server = nullptr;
    // Reads the port while the test object is being built, so the server must already be running;
    // SetUpTestSuite comes before that.
    server_test::WireClient client{server->port()};
    const QDate today = QDate::currentDate();
};

TEST_F(DemoProviders, WorkerListsShowTodaysCases) {
    const auto all = workers("DSP_0001_Workers");
    const auto here = workers("DSP_0001_Workers_Present");
    const auto away = workers("DSP_0001_Workers_Absent");
    const auto check = workers("DSP_0001_Workers_Check");
    EXPECT_GT(all.size(), 30u);
    // Present and absent must split the full list, with no worker missing or counted twice.
    EXPECT_EQ(here.size() + away.size(), all.size());
    struct Case {
        int employee;
        bool inAll, inHere, inCheck;
    };
    // A worker whose punches are all voided still counts as present but is listed for checking, as
    // is one with a punch off the quarter hour. The last five are in none of the lists.
    for (const Case& c : std::vector<Case>{{dw::TwoLiveOneVoided, true, true, false},
                                           {dw::OnlyVoided, true, true, true},
                                           {dw::OffQuarter, true, true, true},
                                           {dw::OnQuarter, true, true, false},
                                           {dw::AbsentToday, true, false, false},
                                           {dw::Excluded, false, false, false},
                                           {dw::Inactive, false, false, false},
                                           {dw::NoShift, false, false, false},
                                           {dw::NotStarted, false, false, false},
                                           {dw::Scout, false, false, false}}) {
        EXPECT_EQ(has(all, c.employee), c.inAll) << c.employee;
        EXPECT_EQ(has(here, c.employee), c.inHere) << c.employee;
        // Absent is derived from the other two columns: AbsentToday is in the full list and not
        // present, so he must be here.
        EXPECT_EQ(has(away, c.employee), c.inAll && !c.inHere) << c.employee;
        EXPECT_EQ(has(check, c.employee), c.inCheck) << c.employee;
    }
}

TEST_F(DemoProviders, EveryReadingProviderAnswersForAWorkerOfTheDemo) {
    const int worker = dw::TwoLiveOneVoided;
    // All three punches of the day are returned, the voided one included.
    EXPECT_EQ(open("DSP_0009_RawPunches", {intParam("EMPLOYEE1", worker), dateParam("STARTDATE1", today)}).rowCount(),
              3u);
    const wire::Rows detail =
        open("DSP_0010_WorkerInfo",
             {dateParam("STARTDATE1", today), dateParam("STARTDATE2", today), intParam("EMPLOYEE1", worker)});
    // Stops the test here if there is no row, since the next checks read row 0.
    ASSERT_EQ(detail.rowCount(), 1u);
    EXPECT_FALSE(cellText(detail, 0, "DEF_GH").empty());
    EXPECT_FALSE(cellText(detail, 0, "START").empty());
    EXPECT_GT(open("D0014_ActivityList", {textParam("EMPLOYEE1", std::to_string(worker))}).rowCount(), 0u);
    const auto groups = columnText(open("D0021_Labour_Lookups"), "GROUPTYPE");
    for (const char* group : {"1007", "1002", "1001", "15", "2"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;
    // The same worker goes into both employee parameters.
    const wire::Rows days = open(
        "D0022_WorkHistory", {intParam("EMPLOYEE1", worker), intParam("EMPLOYEE2", worker), intParam("DISPTYPE", 2)});
    EXPECT_GT(days.rowCount(), 15u);
    const wire::Rows notes = open("D0023_WorkerNotes", {intParam("EMPLOYEE", worker)});
    const auto texts = columnText(notes, "COMMENT");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Annual review: reliable, wants to learn grafting."), texts.end());
    // This note must not appear in what SUPER gets, while the one above must.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Review meeting moved to tomorrow."), texts.end());
}

TEST_F(DemoProviders, SomeOfTheWorkersSuperSeesHaveAPhotoAndSomeDoNot) {
    int with = 0, without = 0;
    for (const std::string& employee : workers("DSP_0001_Workers")) {
        // Exactly one row counts as a photo; any other number of rows falls under without.
        const std::size_t rows = open("D0026_WorkerPhotos", {intParam("EMPLOYEE", std::stoi(employee))}).rowCount();
        (rows == 1 ? with : without) += 1;
    }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
}

// The demo's last weeks show the extensions' views with something in them.
TEST_F(DemoProviders, HistoryOfCorrectionsAndExceptionsOpenAndReviewed) {
    // Counts the exceptions of the last 20 days and today by kind. With 0 it gets the open ones,
    // with 1 the reviewed ones as well.
    const auto kinds = [&](int reviewed) {
        std::map<std::string, int> count;
        for (const std::string& kind :
             columnText(open("LM_ShiftExceptions", {dateParam("FROMDATE", today.addDays(-20)),
                                                    dateParam("TODATE", today), intParam("REVIEWED", reviewed)}),
                        "KIND"))
            ++count[kind];
        return count;
    };
    // From here on the local open hides the member function, which is why the calls below are
    // written this->open.
    const std::map<std::string, int> open = kinds(0), all = kinds(1);
    // count() on a map gives 0 or 1, so this asks whether the kind occurs at all.
    for (const char* kind : {"MISSED", "LATE", "OFFQUARTER"}) EXPECT_GT(open.count(kind), 0u) << kind;
    // A larger number with the reviewed ones included means that at least one of the kind has been
    // reviewed. If three are open, there must be four or more in all.
    for (const char* kind : {"MISSED", "LATE"}) EXPECT_GT(all.at(kind), open.at(kind)) << kind << " reviewed";

    // A punch moved to another time: its history runs from the clock's punch to the change.
    const wire::Rows punches = this->open("LM_Punches", {intParam("EMPLOYEE", 1014), dateParam("DAY", today.addDays(-3))});
    const std::vector<std::string> reasons = columnText(punches, "CHANGEREASON");
    const auto changed = std::find(reasons.begin(), reasons.end(), "Supervisor correction");
    // Must stop the test when nothing is found, because the row number below is the iterator's
    // distance from the start and would point past the last row.
    ASSERT_NE(changed, reasons.end());
    const std::string workId = cellText(punches, std::size_t(changed - reasons.begin()), "WORKID");
    // The history runs from oldest to newest, so its last row is the change.
    EXPECT_EQ(columnText(this->open("LM_PunchHistory", {intParam("WORKID", std::stoll(workId))}), "ACTION").back(),
              "CHANGE");
}

}  // namespace
}  // namespace labour_test
