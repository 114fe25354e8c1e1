// The shift exceptions of a supervisor's workers, their review, and a crew's
// day, against the real server on both engines; the rules' edges in time.
#include "labour_fixture.h"

#include "labour/shift_exceptions.h"

#include <map>
#include <memory>

namespace labour_test {
namespace {

using namespace plant;

constexpr int kNightShift = 3;  // 22:00 to 06:00
// The numbers must stay in one unbroken run from kOnTime to kAway: populate creates its workers by
// looping over that range, and listed keeps just the rows inside it.
constexpr int kOnTime = 8001, kLateAtGrace = 8002, kLate = 8003, kEarlyAtGrace = 8004, kEarly = 8005,
              kMissed = 8006, kOffQuarter = 8007, kLong = 8008, kShort = 8009, kNight = 8010, kJoined = 8011,
              kLeft = 8012, kAway = 8013;
// Two days back leaves room for the night worker's shift to end at 06:00 yesterday, which is past
// at whatever hour the tests run.
constexpr int kDay = 2;  // days back

class Exceptions : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        rig->exec("INSERT INTO shift (shift, long_name, start_time, finish_time) VALUES (?, 'Night', ?, ?)",
                  {kNightShift, QTime(22, 0), QTime(6, 0)});
        // Writes a worked day as three rows: a punch in, an interval starting at the same moment,
        // and a punch out. The worked seconds are given apart from the punches, so kOnTime and
        // kOffQuarter can clock the same hours and still differ in time worked.
        const auto day = [&](int employee, QTime first, QTime last, int worked, int daysBack = kDay) {
            p.work(employee, {QDateTime(p.today().addDays(-daysBack), first)});
            p.work(employee, {QDateTime(p.today().addDays(-daysBack), first), Interval, worked});
            p.work(employee, {QDateTime(p.today().addDays(-daysBack), last)});
        };
        for (int employee = kOnTime; employee <= kAway; ++employee)
            p.worker(employee, 1, employee == kNight ? kNightShift : DayShift);
        day(kOnTime, QTime(6, 0), QTime(14, 30), 30600);
        // A third punch makes the count odd, which is what turns kMissed into MISSED. A voided one
        // must not count, so 8001 is absent from the expected exceptions.
        p.work(kOnTime, {p.at(kDay, 10), Voided});
        day(kLateAtGrace, QTime(6, 5), QTime(14, 30), 27000);
        // One second decides: 06:05:00 is still within the grace, 06:05:01 is LATE. The early pair
        // below mirrors it, with 14:25:00 accepted and 14:24:59 EARLY.
        day(kLate, QTime(6, 5, 1), QTime(14, 30), 27000);
        day(kEarlyAtGrace, QTime(6, 0), QTime(14, 25), 27000);
        day(kEarly, QTime(6, 0), QTime(14, 24, 59), 27000);
        day(kMissed, QTime(6, 0), QTime(14, 30), 27000);
        p.work(kMissed, {p.at(kDay, 10)});
        // 27060 seconds are 451 minutes, one more than 30 quarter hours; the 27000 used for other
        // workers are exactly 450.
        day(kOffQuarter, QTime(6, 0), QTime(14, 30), 27060);
        day(kLong, QTime(6, 0), QTime(19, 0), 46800);
        // Three hours are under the shortest day, and the 09:00 punch is also well ahead of the
        // 14:30 finish, so this day earns two kinds.
        day(kShort, QTime(6, 0), QTime(9, 0), 10800);
        // Night shifts: a late start three days back and an on-time one two
        // days back, each ending the next morning.
        p.work(kNight, {p.at(kDay + 1, 22, 10)});
        // Belongs to the shift begun the evening before. Taken by its calendar date it would join
        // the 22:00 punch of the same date and upset both work days; the expected list has only
        // LATE for day 3 and nothing for day 2.
        p.work(kNight, {p.at(kDay, 6, 0)});
        p.work(kNight, {p.at(kDay, 22, 0)});
        p.work(kNight, {p.at(kDay, 22, 0), Interval, 28800});
        p.work(kNight, {p.at(kDay - 1, 6, 0)});
        // Late on day 5 and day 2 back; a team SUPER sees only on one of them.
        for (int employee : {kJoined, kLeft})
            for (int back : {5, kDay}) day(employee, QTime(6, 30), QTime(14, 30), 27000, back);
        // Has to run before the next line: the statement matches on the employee alone, so it
        // would move the newer assignment to team 3 as well.
        rig->exec("UPDATE team_assignment SET team = 3 WHERE employee = ?", {kJoined});
        p.team(kJoined, p.today().addDays(-3), 1);
        p.team(kLeft, p.today().addDays(-3), 3);
    }

    // "employee days-back" -> the kinds listed, for this suite's workers.
    std::map<std::string, std::string> listed(server_test::WireClient& client, int reviewed) {
        // With reviewed 0 the server leaves out the exceptions already reviewed, with 1 it
        // includes them.
        const server_test::Answer answer = client.provider(
            "LM_ShiftExceptions", "open",
            {dateParam("FROMDATE", plant->today().addDays(-6)), dateParam("TODATE", plant->today()),
             intParam("REVIEWED", reviewed)});
        // ASSERT_EQ cannot be used here, because it returns without a value and this method
        // returns a map.
        EXPECT_EQ(answer.status, 200) << answer.error();
        const wire::Rows rows = wire::Rows::decode(answer.body);
        std::map<std::string, std::string> kinds;
        for (std::size_t r = 0; r < rows.rowCount(); ++r) {
            const int employee = std::stoi(cellText(rows, r, "EMPLOYEE"));
            if (employee < kOnTime || employee > kAway) continue;
            const QDate day = QDate::fromString(QString::fromStdString(cellText(rows, r, "WORKDAY")), Qt::ISODate);
            // Two kinds on one day arrive as two rows under one key and are joined in the order
            // received, so an entry such as EARLY,SHORT checks that order too.
            std::string& entry =
                kinds[std::to_string(employee) + " " + std::to_string(day.daysTo(plant->today()))];
            entry += (entry.empty() ? "" : ",") + cellText(rows, r, "KIND");
        }
        return kinds;
    }
};

// The whole map is compared, so an extra exception fails just as a missing one does. The plant is
// shared by the suite's tests and the review test below takes 8006 off this list, so that test has
// to run after this one.
TEST_P(Exceptions, EachKindAtItsEdges) {
    const std::map<std::string, std::string> expected = {
        {"8003 2", "LATE"},        {"8005 2", "EARLY"},       {"8006 2", "MISSED"},
        {"8007 2", "OFFQUARTER"},  {"8008 2", "LONG"},        {"8009 2", "EARLY,SHORT"},
        {"8010 3", "LATE"},        {"8011 2", "LATE"},        {"8012 5", "LATE"},
    };
    EXPECT_EQ(listed(rig->client(), 0), expected);
    const wire::Rows rows = rig->open("LM_ShiftExceptions", {dateParam("FROMDATE", plant->today().addDays(-kDay)),
                                                            dateParam("TODATE", plant->today().addDays(-kDay)),
                                                            intParam("REVIEWED", 0)});
    ASSERT_GT(rows.rowCount(), 0u);
    EXPECT_EQ(cellText(rows, 0, "SHIFTSTART"), "06:00:00");
    // The loop passes silently when 8006 has no row; the map comparison above is what proves that
    // it has one.
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        if (cellText(rows, r, "EMPLOYEE") == std::to_string(kMissed)) {
            EXPECT_EQ(cellText(rows, r, "PUNCHES"), "3");
            // An ISO stamp opens with ten characters of date and a T, so the time begins at index
            // 11.
            EXPECT_EQ(cellText(rows, r, "FIRSTPUNCH").substr(11, 8), "06:00:00");
            EXPECT_EQ(cellText(rows, r, "LASTPUNCH").substr(11, 8), "14:30:00");
            EXPECT_EQ(cellText(rows, r, "TEAMNAME"), "Harvest North");
            EXPECT_EQ(cellText(rows, r, "NAME"), "First8006 Last8006");
        }
}

TEST_P(Exceptions, MarkReviewedTakesTheRowOffForEveryoneAndKeepsWhoAndWhen) {
    const std::unique_ptr<server_test::WireClient> clerk = rig->clientOf("clerk", "clerk-pass");
    rig->exec("INSERT INTO module_access (username, module, submodule) VALUES ('CLERK', -5, 1), ('CLERK', 190, 0)");
    // Shows that the clerk sees the row beforehand; otherwise the zero count below could simply
    // come from missing access.
    ASSERT_EQ(listed(*clerk, 0).count("8006 2"), 1u);

    // The kind is sent in lower case and must still match MISSED. No reviewer is sent, so the
    // SUPER expected in REVIEWEDBY has to come from the session.
    const server_test::Answer marked = rig->call(
        "LM_MarkReviewed", "execute",
        {intParam("EMPLOYEE", kMissed), dateParam("WORKDAY", plant->today().addDays(-kDay)), textParam("KIND", "missed"),
         {"NOTE", wire::Value::string("Forgot at the gate", wire::Type::WideString)}});
    ASSERT_EQ(marked.status, 200) << marked.error();
    EXPECT_EQ(listed(*clerk, 0).count("8006 2"), 0u);
    EXPECT_EQ(listed(rig->client(), 0).count("8006 2"), 0u);
    EXPECT_EQ(listed(*clerk, 1).at("8006 2"), "MISSED");
    const wire::Rows all = rig->open("LM_ShiftExceptions", {dateParam("FROMDATE", plant->today().addDays(-kDay)),
                                                           dateParam("TODATE", plant->today().addDays(-kDay)),
                                                           intParam("REVIEWED", 1)});
    bool found = false;
    for (std::size_t r = 0; r < all.rowCount(); ++r) {
        if (cellText(all, r, "EMPLOYEE") != std::to_string(kMissed)) continue;
        found = true;
        EXPECT_EQ(cellText(all, r, "REVIEWEDBY"), "SUPER");
        EXPECT_EQ(cellText(all, r, "NOTE"), "Forgot at the gate");
        const QDateTime when = QDateTime::fromString(QString::fromStdString(cellText(all, r, "REVIEWED")), Qt::ISODate);
        EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTime())), 60);
    }
    // Without this check a missing row would skip every comparison in the loop and the test would
    // still pass.
    EXPECT_TRUE(found);

    struct Refused {
        const char* story;
        const char* provider;
        std::vector<wire::Param> params;
        int status;
    };
    const QDate day = plant->today().addDays(-kDay);
    const wire::Param note{"NOTE", wire::Value::string("", wire::Type::WideString)};
    // Each case is wrong in one respect. kLate does have a LATE on that day, so only the kind is
    // refused; kLeft was late too, but had moved to team 3 by then, and access follows the team of
    // the work day.
    const std::vector<Refused> refused = {
        {"an unknown kind", "LM_MarkReviewed",
         {intParam("EMPLOYEE", kLate), dateParam("WORKDAY", day), textParam("KIND", "NAP"), note}, 400},
        {"a worker not seen that day", "LM_MarkReviewed",
         {intParam("EMPLOYEE", kLeft), dateParam("WORKDAY", day), textParam("KIND", "LATE"), note}, 403},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(rig->call(r.provider, "execute", r.params).status, r.status) << r.story;
    // Days back for the two dates: a span of a hundred days, then one that ends the day before it
    // starts.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{100, 0}, {0, 1}})
        EXPECT_EQ(rig->call("LM_ShiftExceptions", "open",
                            {dateParam("FROMDATE", plant->today().addDays(-from)),
                             dateParam("TODATE", plant->today().addDays(-to)), intParam("REVIEWED", 0)})
                      .status,
                  400)
            << from << " to " << to;
}

TEST_P(Exceptions, ACrewsDayShowsEveryWorkerOfTheTeamWithPunchesAndExceptions) {
    const wire::Rows rows =
        rig->open("LM_CrewDay", {intParam("TEAM", 1), dateParam("DAY", plant->today().addDays(-kDay))});
    std::map<std::string, std::vector<std::string>> punches;
    std::map<std::string, std::string> exceptions;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::string employee = cellText(rows, r, "EMPLOYEE");
        const std::string starting = cellText(rows, r, "STARTING");
        // A worker without punches still has one row, with STARTING empty, noted here as none. A
        // voided punch is shown with its own time type, while interval rows do not appear.
        punches[employee].push_back(starting.empty() ? "none" : starting.substr(11, 5) + "/" + cellText(rows, r, "TIMETYPE"));
        exceptions[employee] = cellText(rows, r, "EXCEPTIONS");
        if (!starting.empty()) {
            EXPECT_FALSE(cellText(rows, r, "WORKID").empty());
        }
    }
    EXPECT_EQ(punches["8001"], (std::vector<std::string>{"06:00/0", "10:00/-11", "14:30/0"}));
    EXPECT_EQ(punches["8013"], std::vector<std::string>{"none"});
    EXPECT_EQ(exceptions["8009"], "EARLY,SHORT");
    EXPECT_EQ(exceptions["8001"], "");
    // Uses count, since square brackets would add an empty entry for the missing worker.
    EXPECT_EQ(punches.count("8012"), 0u) << "in team 3 that day";
    EXPECT_EQ(punches.count("8011"), 1u);
    // SUPER's access rows cover teams 1 and 2, so team 3 is refused rather than shown empty.
    EXPECT_EQ(rig->call("LM_CrewDay", "open", {intParam("TEAM", 3), dateParam("DAY", plant->today())}).status, 403);
    const wire::Rows teams = rig->open("LM_VisibleTeams");
    EXPECT_EQ(columnText(teams, "NAME"), (std::vector<std::string>{"Harvest North", "Harvest South"}));
}

LABOUR_ENGINES(Exceptions);

// A day still under way: punched in is no missed punch until the set time
// after the shift's finish; an early finish and a short day only once the
// shift is over (the whole-day test plants hold such days before the clock).
TEST(ExceptionRules, ADayUnderWayIsJudgedOnlyOnceItsTimeHasPassed) {
    using server::labour::ExceptionKind;
    // A fixed date works because exceptionsOf takes the current time as an argument; no server,
    // database or real clock is involved.
    const QDate today(2026, 3, 10);
    const auto at = [&](int hour, int minute) { return server::labour::wallSecondsOf(today, hour * 3600 + minute * 60); };
    server::labour::WorkerDay day;
    day.day = today;
    day.shiftStart = 6 * 3600;
    day.shiftFinish = 14 * 3600 + 30 * 60;
    day.punches = {at(6, 0)};
    day.workedSeconds = 3600;
    const server::ExceptionRules rules;  // missed after 120 minutes, shortest day 240
    struct Case {
        int hour, minute;
        std::vector<ExceptionKind> kinds;
    };
    // The finish at 14:30 plus 120 minutes is 16:30, and that minute is still in time. One hour
    // worked is under 240 minutes, so Short applies once the shift is over. The vectors compare in
    // order, so the kinds must come back in the order written here.
    for (const Case& c : std::vector<Case>{{10, 0, {}},
                                           {14, 31, {ExceptionKind::Short}},
                                           {16, 30, {ExceptionKind::Short}},
                                           {16, 31, {ExceptionKind::Missed, ExceptionKind::Short}}})
        EXPECT_EQ(server::labour::exceptionsOf(day, rules, at(c.hour, c.minute)), c.kinds) << c.hour << ":" << c.minute;
    // Out at half past nine: he may be back before the finish.
    day.punches = {at(6, 0), at(9, 30)};
    // 210 minutes, again under the shortest day of 240. Two punches make an even count, so Missed
    // does not arise.
    day.workedSeconds = 12600;
    for (const Case& c : std::vector<Case>{{10, 0, {}},
                                           {14, 30, {}},
                                           {14, 31, {ExceptionKind::Early, ExceptionKind::Short}}})
        EXPECT_EQ(server::labour::exceptionsOf(day, rules, at(c.hour, c.minute)), c.kinds) << "out " << c.hour << ":"
                                                                                            << c.minute;
}

}  // namespace
}  // namespace labour_test
