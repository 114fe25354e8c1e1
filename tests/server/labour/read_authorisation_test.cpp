// A worker's rows are read and written only by a user who sees him: through
// one of his visible teams on the day asked, today's team for calls that ask
// for no day. The worker lists follow the same rule, so a worker listed on a
// day can be worked with on that day.
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

// SUPER sees teams 1 and 2. kSeen is in team 1, kUnseen in team 3, and kMovedToday changes from 1
// to 3 today, so the answer for him depends on the day.
constexpr int kSeen = 7001, kUnseen = 7002, kMovedToday = 7003;

// One read to be tried for any worker and day. params is a plain function pointer, so the lambdas
// in the table cannot capture anything; reads that ask for no day ignore the second argument.
struct Read {
    const char* name;
    const char* provider;
    std::vector<wire::Param> (*params)(int worker, const QDate& day);
};

std::vector<wire::Param> onlyWorker(int worker, const QDate&) { return {intParam("EMPLOYEE", worker)}; }

// The order matters: AWorkerListedOnADayIsWorkedWithOnThatDay takes punches and detail as entries
// 2 and 3, the ones that send a day.
const std::vector<Read> kReads{
    {"notes", "D0023_WorkerNotes", onlyWorker},
    {"photo", "D0026_WorkerPhotos", onlyWorker},
    {"punches", "DSP_0009_RawPunches",
     [](int worker, const QDate& day) {
         return std::vector<wire::Param>{intParam("EMPLOYEE1", worker), dateParam("STARTDATE1", day)};
     }},
    {"detail", "DSP_0010_WorkerInfo",
     [](int worker, const QDate& day) {
         return std::vector<wire::Param>{dateParam("STARTDATE1", day), dateParam("STARTDATE2", day),
                                         intParam("EMPLOYEE1", worker)};
     }},
    {"history", "D0022_WorkHistory",
     [](int worker, const QDate&) {
         return std::vector<wire::Param>{intParam("EMPLOYEE1", worker), intParam("EMPLOYEE2", worker),
                                         intParam("DISPTYPE", 1)};
     }},
    {"activities", "D0014_ActivityList",
     [](int worker, const QDate&) { return std::vector<wire::Param>{textParam("EMPLOYEE1", std::to_string(worker))}; }},
};

class ReadAuthorisation : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        p.worker(kSeen, 1);
        p.worker(kUnseen, 3);
        p.worker(kMovedToday, 1);
        // Takes over from the team 1 that worker() gave him 100 days ago, so yesterday still
        // belongs to team 1.
        p.team(kMovedToday, p.today(), 3);
        // All three workers get the same rows, so a refusal cannot be put down to a worker having
        // nothing to show.
        for (int worker : {kSeen, kUnseen, kMovedToday}) {
            p.work(worker, {p.at(1, 7)});
            p.work(worker, {p.at(0, 7)});
            rig->exec(
                "INSERT INTO worker_note (employee, note_date, comment, modified, modifier) VALUES (?, ?, ?, ?, ?)",
                {worker, p.today(), "private", p.at(0, 8), "HR      "});
            rig->exec("INSERT INTO logo (logo_num, logo_data, modified, modifier) VALUES (?, ?, ?, 'SUPER')",
                      {worker, QByteArray("photo"), p.at(0, 8)});
        }
        // This user is given an account but no team, so he sees no worker at all.
        scout = rig->clientOf("scout", "scout-pass");
    }

    // The call's status and the rows it gave.
    std::pair<int, std::size_t> read(server_test::WireClient& client, const Read& what, int worker, const QDate& day) {
        const server_test::Answer answer = client.provider(what.provider, "open", what.params(worker, day));
        // The body is decoded as rows only on 200. Any refusal therefore reads as its status with
        // 0 rows, which the tests compare as one pair.
        return {answer.status, answer.status == 200 ? wire::Rows::decode(answer.body).rowCount() : 0};
    }

    // Static because GoogleTest makes a new fixture object for each test, while the client has to
    // stay available to them all.
    static inline std::unique_ptr<server_test::WireClient> scout;
};

TEST_P(ReadAuthorisation, EveryReadOfAWorkerNeedsAUserWhoSeesHim) {
    const QDate today = plant->today();
    for (const Read& what : kReads) {
        // kSeen is visible to SUPER, so this refusal depends on the user asking and not on the
        // worker.
        EXPECT_EQ(read(*scout, what, kSeen, today), std::make_pair(403, std::size_t(0))) << "SCOUT: " << what.name;
        EXPECT_EQ(read(rig->client(), what, kUnseen, today), std::make_pair(403, std::size_t(0)))
            << "SUPER, not his team: " << what.name;
        const auto [status, rows] = read(rig->client(), what, kSeen, today);
        EXPECT_EQ(status, 200) << what.name;
    }
    const server_test::Answer refused = scout->provider("D0023_WorkerNotes", "open", {intParam("EMPLOYEE", kSeen)});
    EXPECT_EQ(refused.error(),
              "The parameter EMPLOYEE must be a worker of a team the user of this session sees on the day asked.");
}

TEST_P(ReadAuthorisation, AWorkerListedOnADayIsWorkedWithOnThatDay) {
    const QDate yesterday = plant->today().addDays(-1), today = plant->today();
    const auto listed = [&](const QDate& day) {
        const std::vector<std::string> workers =
            columnText(rig->open("DSP_0001_Workers", workerListParams(day)), "EMPLOYEE");
        return std::find(workers.begin(), workers.end(), std::to_string(kMovedToday)) != workers.end();
    };
    // The worker list itself sets what is expected: he is on it yesterday and not today. The calls
    // below must then agree with it, so the test stops here if the list is wrong.
    ASSERT_TRUE(listed(yesterday));
    ASSERT_FALSE(listed(today));

    EXPECT_EQ(read(rig->client(), kReads[2], kMovedToday, yesterday).first, 200);
    EXPECT_EQ(read(rig->client(), kReads[3], kMovedToday, yesterday).first, 200);
    EXPECT_EQ(read(rig->client(), kReads[2], kMovedToday, today).first, 403);
    // The toggle has no parameter for the day; the day comes from STARTING1. Yesterday's punch at
    // 07:00 may be changed, because he was in team 1 then.
    const std::vector<wire::Param> toggle{intParam("TIMETYPE1", Voided), intParam("EMPLOYEE1", kMovedToday),
                                          dateTimeParam("STARTING1", plant->at(1, 7)),
                                          intParam("ACTIVITY1", Harvesting), intParam("TIMETYPE2", Live)};
    const server_test::Answer toggled = rig->call("D0011_LabourToggle", "execute", toggle);
    EXPECT_EQ(toggled.status, 200) << toggled.body;
    // He has one row per day, so worker and date are enough to find the toggled punch.
    EXPECT_EQ(
        rig->scalar("SELECT timetype FROM work_data WHERE employee = ? AND start_date = ?", {kMovedToday, yesterday})
            .toInt(),
        Voided);
    std::vector<wire::Param> today_toggle = toggle;
    // Index 2 is STARTING1. A live Harvesting punch exists at 07:00 today as well, so only the day
    // differs from the call that passed.
    today_toggle[2] = dateTimeParam("STARTING1", plant->at(0, 7));
    EXPECT_EQ(rig->call("D0011_LabourToggle", "execute", today_toggle).status, 403);
}

LABOUR_ENGINES(ReadAuthorisation);

}  // namespace
}  // namespace labour_test
