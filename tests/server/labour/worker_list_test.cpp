/*
 * Checks the daily worker list in its four variants: which workers each one names, in what order,
 * and with which punch count, hours, team and shift. One table of cases drives both sides:
 * populate writes rows for its workers, and the tests derive the expected lists and cells from the
 * same table. The remaining tests ask for yesterday, for other user names and with unusable
 * parameters, where the answer's status matters instead of its rows.
 */
#include "labour_fixture.h"

#include <algorithm>

namespace labour_test {
namespace {

using namespace plant;

// What is expected of one worker today. With empty lists the worker must appear in no variant, and
// the other fields are then not compared.
struct ListCase {
    int employee;
    const char* story;
    std::vector<const char*> lists;  // of All, Here, Away, Check
    int punches = 0;
    int seconds = 0;
    const char* hours = "0.00";
    const char* team = "Harvest North";
};

// Keep this in ascending employee number: the expected lists are built in table order and compared
// with the rows as they arrive. A case and its rows in populate describe the same worker and have
// to change together.
const std::vector<ListCase> kCases = {
    {3001, "two live punches, one voided, 7.5 hours", {"All", "Here"}, 3, 27000, "7.50"},
    {3002, "only a voided punch", {"All", "Here", "Check"}, 1, 0, "0.00"},
    {3003, "27060 seconds, off the quarter", {"All", "Here", "Check"}, 2, 27060, "7.52"},
    {3004, "no rows today", {"All", "Away"}},
    {3005, "punches without intervals", {"All", "Here", "Check"}, 2, 0, "0.00"},
    {3006, "excluded (group 204) with punches", {}},
    {3007, "team 3 from tomorrow", {"All", "Away"}},
    {3008, "team 3, not visible", {}},
    {3009, "team 2 from today", {"All", "Away"}, 0, 0, "0.00", "Harvest South"},
    {3010, "inactive", {}},
    {3011, "a team but no shift", {}},
    {3012, "worked yesterday only", {"All", "Away"}},
    {3013, "two intervals summing to 10 hours", {"All", "Here"}, 1, 36000, "10.00"},
    {3014, "shift from tomorrow only", {}},
};

class WorkerLists : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        // These four need a team, status or shift other than the defaults, so they are created one
        // by one below.
        for (const ListCase& c : kCases)
            if (c.employee != 3010 && c.employee != 3011 && c.employee != 3014 && c.employee != 3008)
                p.worker(c.employee);
        p.worker(3008, 3);
        p.worker(3010, 1, DayShift, 0);
        p.worker(3011, 1, 0);
        p.worker(3014, 1, 0);
        // Created without a shift and given one only from tomorrow, 3014 still has none today and
        // stays off the lists.
        p.shift(3014, p.today().addDays(1), DayShift);
        p.team(3007, p.today().addDays(1), 3);
        p.team(3009, p.today(), 2);
        p.exclude(3006);

        // PUNCHES includes voided punches but not intervals, so these four rows count as 3. The
        // interval runs from 06:00 to 13:30, which is 27000 seconds or 7.50 hours.
        p.work(3001, {p.at(0, 6)});
        p.work(3001, {p.at(0, 6, 1), Voided});
        p.work(3001, {p.at(0, 6), Interval, 27000});
        p.work(3001, {p.at(0, 13, 30)});
        p.work(3002, {p.at(0, 6), Voided});
        p.work(3003, {p.at(0, 6)});
        // 27060 seconds are 30 quarter hours and 60 seconds more, which puts 3003 on the Check
        // list; the 27000 of worker 3001 are exactly 30 quarters and keep it off.
        p.work(3003, {p.at(0, 6), Interval, 27060});
        p.work(3003, {p.at(0, 13, 31)});
        p.work(3005, {p.at(0, 6)});
        p.work(3005, {p.at(0, 7)});
        p.work(3006, {p.at(0, 6)});
        // Rows of yesterday alone leave 3012 absent today with 0 punches, and make it the one
        // worker present when yesterday is asked for.
        p.work(3012, {p.at(1, 6)});
        p.work(3012, {p.at(1, 6), Interval, 27000});
        p.work(3013, {p.at(0, 6)});
        // The intervals are summed: 18000 + 18000 = 36000 seconds, or 10.00 hours. The single
        // punch does not put the worker on the Check list.
        p.work(3013, {p.at(0, 6), Interval, 18000});
        p.work(3013, {p.at(0, 11), Interval, 18000});
    }

    wire::Rows list(const std::string& variant, const std::string& user = "SUPER") {
        // The full list has no suffix in its provider name; the other variants append theirs.
        const std::string name = variant == "All" ? "DSP_0001_Workers" : "DSP_0001_Workers_" + variant;
        return rig->open(name, workerListParams(plant->today(), user));
    }
};

TEST_P(WorkerLists, EachVariantListsExactlyItsWorkersInNumberOrder) {
    // The left word is the one used in kCases, the right one the variant as the provider names
    // spell it.
    const std::map<std::string, std::string> providers{
        {"All", "All"}, {"Here", "Present"}, {"Away", "Absent"}, {"Check", "Check"}};
    for (const auto& [button, variant] : providers) {
        std::vector<std::string> expected;
        for (const ListCase& c : kCases)
            for (const char* member : c.lists)
                if (button == member) expected.push_back(std::to_string(c.employee));
        // Comparing the vectors checks membership, order and duplicates at once.
        EXPECT_EQ(columnText(list(variant), "EMPLOYEE"), expected) << button;
    }
}

TEST_P(WorkerLists, CountsPunchesSumsIntervalsAndNamesTheTeamOfTheDay) {
    const wire::Rows rows = list("All");
    const std::vector<std::string> names = columnNames(rows);
    EXPECT_EQ(names, (std::vector<std::string>{"EMPLOYEE", "NAME", "TEAMNAME", "SHIFTNAME", "PUNCHES", "HOURS_WORKED",
                                               "SECS_WORKED"}));
    // Rows are found by employee number, so this test does not depend on their order; at() throws
    // when a worker that should be listed has no row.
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) rowOf[cellText(rows, r, "EMPLOYEE")] = r;
    for (const ListCase& c : kCases) {
        if (c.lists.empty()) continue;
        const std::size_t r = rowOf.at(std::to_string(c.employee));
        EXPECT_EQ(cellText(rows, r, "PUNCHES"), std::to_string(c.punches)) << c.story;
        EXPECT_EQ(cellText(rows, r, "SECS_WORKED"), std::to_string(c.seconds)) << c.story;
        EXPECT_EQ(cellText(rows, r, "HOURS_WORKED"), c.hours) << c.story;
        EXPECT_EQ(cellText(rows, r, "TEAMNAME"), c.team) << c.story;
        EXPECT_EQ(cellText(rows, r, "SHIFTNAME"), "Day Shift") << c.story;
        EXPECT_EQ(cellText(rows, r, "NAME"),
                  "First" + std::to_string(c.employee) + " Last" + std::to_string(c.employee));
    }
}

TEST_P(WorkerLists, YesterdayCountsYesterdaysRowsAndTheTeamsThenInForce) {
    // The other workers have their punches today, so a query that ignored the requested date would
    // list them here too.
    const wire::Rows rows = rig->open("DSP_0001_Workers_Present", workerListParams(plant->today().addDays(-1)));
    EXPECT_EQ(columnText(rows, "EMPLOYEE"), std::vector<std::string>{"3012"});
    EXPECT_EQ(columnText(rows, "HOURS_WORKED"), std::vector<std::string>{"7.50"});
    const wire::Rows all = rig->open("DSP_0001_Workers", workerListParams(plant->today().addDays(-1)));
    const std::vector<std::string> listed = columnText(all, "EMPLOYEE");
    // The move of 3009 to team 2 starts today, so yesterday the team given at creation still
    // applies. The count of exactly 1 also rules out one row per assignment.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "3009"), 1) << "team 1 yesterday, visible";
}

// The session is SUPER's: a list in another user's name is refused.
TEST_P(WorkerLists, UserNameIsMatchedInUpperCaseAndAnotherUserSeesNoTeams) {
    EXPECT_EQ(list("All", "super").rowCount(), list("All", "SUPER").rowCount());
    // The second name would widen a condition if it were pasted into the SQL; it has to be refused
    // just like an ordinary foreign name.
    for (const char* other : {"NOBODY", "SUPER' OR '1'='1"}) {
        const server_test::Answer answer =
            rig->call("DSP_0001_Workers", "open", workerListParams(plant->today(), other));
        EXPECT_EQ(answer.status, 403) << other;
    }
}

TEST_P(WorkerLists, RefusesParametersOfTheWrongTypeOrMissing) {
    std::vector<wire::Param> wrongType = workerListParams(plant->today());
    // Only the type is wrong here: the date at index 2 becomes a text under the name STARTDATE3.
    wrongType[2] = textParam("STARTDATE3", "yesterday");
    std::vector<wire::Param> missing = workerListParams(plant->today());
    missing.pop_back();
    // Both faults lie in the request itself, so they give 400 with a message, unlike the 403 for
    // another user's name.
    for (const auto& params : {wrongType, missing}) {
        const server_test::Answer answer = rig->call("DSP_0001_Workers", "open", params);
        EXPECT_EQ(answer.status, 400);
        EXPECT_FALSE(answer.error().empty());
    }
}

LABOUR_ENGINES(WorkerLists);

}  // namespace
}  // namespace labour_test
