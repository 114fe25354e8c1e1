/*
 * Tests the calls that change punches, and the activity list offered for a new one. populate()
 * prepares three workers: one with punches to toggle, one without any for the adds, and one with
 * skills. Changes go through the server, and their effect is read back either with the raw punches
 * provider or by SQL on the test's own connection, which also shows rows and columns that the
 * provider leaves out.
 */
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

constexpr int kToggled = 6001, kAdded = 6002, kSkilled = 6003;

// TIMETYPE1 is the type to set and TIMETYPE2 the type the row must have now. Together with worker,
// start and activity the latter picks the row.
std::vector<wire::Param> toggleParams(int newType, int employee, const QDateTime& starting, int activity,
                                      int presentType) {
    return {intParam("TIMETYPE1", newType), intParam("EMPLOYEE1", employee), dateTimeParam("STARTING1", starting),
            intParam("ACTIVITY1", activity), intParam("TIMETYPE2", presentType)};
}

// A punch has no length yet, so its end equals its start, and the day is repeated under each name
// the provider takes. STATION is left out on purpose of the default case. Keep the order:
// AFailedAddWritesNothing replaces ACTIVITY by its index, 9.
std::vector<wire::Param> addParams(int employee, const QDateTime& starting, const std::string& modifier) {
    const QDate day = starting.date();
    return {intParam("EMPLOYEE1", employee),
            dateTimeParam("STARTING", starting),
            dateParam("STARTDATE", day),
            dateTimeParam("ENDING", starting),
            dateParam("ENDDATE", day),
            dateParam("STARTDATE2", day),
            dateParam("STARTDATE3", day),
            dateParam("STARTDATE4", day),
            dateParam("STARTDATE5", day),
            intParam("ACTIVITY", Packing),
            intParam("GREENHOUSE", 3),
            intParam("PHASE", 4),
            intParam("PATH", 301),
            intParam("SHIFT", LateShift),
            intParam("TEAM", 2),
            intParam("EMPLOYEE2", employee),
            textParam("MODIFIER", modifier)};
}

class PunchChanges : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        p.worker(kToggled);
        p.work(kToggled, {p.at(0, 6)});
        // Same worker, start and activity as the punch above, so only the time type tells the two
        // rows apart when toggling.
        p.work(kToggled, {p.at(0, 6), Interval, 3600});
        p.worker(kAdded);
        p.worker(kSkilled);
        // Retired has status 0, so this skill must be missing from the activity list.
        for (int activity : {Harvesting, Packing, Retired})
            rig->exec("INSERT INTO skill (employee, activity) VALUES (?, ?)", {kSkilled, activity});
        // Packing was booked three times within 30 days, Harvesting once, and
        // once more 30 days ago, which no longer counts.
        p.work(kToggled, {p.at(1, 8), Live, 0, Packing});
        p.work(kToggled, {p.at(2, 8), Live, 0, Packing});
        // A voided punch counts as a booking too. It brings Packing to three within the window
        // against two for Harvesting, today's punch and interval; without it they would tie.
        p.work(kToggled, {p.at(29, 8), Voided, 0, Packing});
        p.work(kToggled, {p.at(30, 8), Live, 0, Harvesting});
        p.work(kToggled, {p.at(31, 8), Live, 0, Packing});
        p.work(kToggled, {p.at(31, 9), Live, 0, Packing});
    }

    // Lists the types of all punches on that day, each followed by a space. The worker has one
    // punch today and the provider leaves out intervals, so "-11 " means that this punch is
    // voided.
    std::string typesAt(const QDateTime& starting) {
        const wire::Rows rows = rig->open("DSP_0009_RawPunches",
                                          {intParam("EMPLOYEE1", kToggled), dateParam("STARTDATE1", starting.date())});
        std::string types;
        for (std::size_t r = 0; r < rows.rowCount(); ++r) types += cellText(rows, r, "TIMETYPE") + " ";
        return types;
    }
    int workRows() { return rig->scalar("SELECT COUNT(*) FROM work_data").toInt(); }
};

TEST_P(PunchChanges, ToggleVoidsAndRestoresOnlyTheMatchingPunch) {
    const QDateTime six = plant->at(0, 6);
    struct Step {
        const char* story;
        std::vector<wire::Param> params;
        const char* types;
    };
    // The steps build on each other. The first voids the punch; the next four each get one
    // matching field wrong and must leave it at -11; the last matches in full and restores it. A
    // toggle that matches nothing still answers 200.
    const std::vector<Step> steps = {
        {"void", toggleParams(Voided, kToggled, six, Harvesting, Live), "-11 "},
        {"wrong present type", toggleParams(Live, kToggled, six, Harvesting, Live), "-11 "},
        {"wrong activity", toggleParams(Live, kToggled, six, Packing, Voided), "-11 "},
        {"wrong second", toggleParams(Live, kToggled, six.addSecs(1), Harvesting, Voided), "-11 "},
        {"other worker", toggleParams(Live, kAdded, six, Harvesting, Voided), "-11 "},
        {"restore", toggleParams(Live, kToggled, six, Harvesting, Voided), "0 "},
    };
    for (const Step& step : steps) {
        const server_test::Answer answer = rig->call("D0011_LabourToggle", "execute", step.params);
        EXPECT_EQ(answer.status, 200) << step.story << ": " << answer.error();
        EXPECT_EQ(typesAt(six), step.types) << step.story;
    }
    // The interval at the same start keeps its type whatever is asked.
    EXPECT_EQ(
        rig->call("D0011_LabourToggle", "execute", toggleParams(Voided, kToggled, six, Harvesting, Interval)).status,
        200);
    // Read by SQL because the raw punches do not show intervals. Had the toggle voided it, the
    // count would be 0.
    EXPECT_EQ(rig->scalar("SELECT COUNT(*) FROM work_data WHERE employee = ? AND timetype = 1", {kToggled}).toInt(), 1);
}

TEST_P(PunchChanges, AddPunchStoresEveryFixedValueAndTheWorkersOwnStation) {
    const QDateTime when = plant->at(1, 10, 35);
    const server_test::Answer answer = rig->call("D0015_AddPunch", "execute", addParams(kAdded, when, "SUPER"));
    ASSERT_EQ(answer.status, 200) << answer.error();
    // The plant lies around today, so the expected fiscal year and week are looked up by date
    // instead of being written here.
    const QVariant year =
        rig->scalar("SELECT fiscal_year FROM period WHERE category = 'WKS' AND start_date <= ? AND end_date >= ?",
                    {when.date(), when.date()});
    const QVariant week =
        rig->scalar("SELECT week_number FROM period WHERE category = 'WKS' AND start_date <= ? AND end_date >= ?",
                    {when.date(), when.date()});
    // Station 2 was not sent and has to come from the worker. Shift and team were sent, and they
    // win over the day shift and team 1 that populate() gave him.
    const std::vector<std::pair<QString, QVariant>> expected = {
        {"fiscal_year", year}, {"week_number", week}, {"duration_secs", 0}, {"activity", Packing},
        {"greenhouse", 3},     {"phase", 4},          {"path", 301},        {"station", StationGh2},
        {"shift", LateShift},  {"team", 2},           {"timetype", 0},      {"units", 0},
        {"skill", 1},          {"premium", 0},        {"cost", 0},          {"plants7", 0},
        {"sku", ""},           {"modifier", "SUPER"}};
    // Comparing as text evens out the value types of the two engines; it also makes a null sku
    // equal to an empty one. The worker had no rows before, so the first row found is the added
    // one.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(
            rig->scalar(QStringLiteral("SELECT %1 FROM work_data WHERE employee = ?").arg(column), {kAdded}).toString(),
            value.toString())
            << column.toStdString();
    const wire::Rows rows =
        rig->open("DSP_0009_RawPunches", {intParam("EMPLOYEE1", kAdded), dateParam("STARTDATE1", when.date())});
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(cellText(rows, 0, "STARTTIME"), "10:35:00");
    EXPECT_EQ(cellText(rows, 0, "GHNAME"), "GH3");
    const QDateTime modified = rig->scalar("SELECT modified FROM work_data WHERE employee = ?", {kAdded}).toDateTime();
    EXPECT_LE(std::abs(modified.secsTo(QDateTime::currentDateTime())), 60) << "stamped with the server's now";
    EXPECT_EQ(rig->scalar("SELECT duration FROM work_data WHERE employee = ?", {kAdded}).toTime(), QTime(0, 0));
}

TEST_P(PunchChanges, AddPunchStoresTheChosenStationWhenOneIsSent) {
    std::vector<wire::Param> params = addParams(kAdded, plant->at(1, 11), "SUPER");
    // 104 differs from the worker's own station 2, so falling back to that one would be noticed.
    params.push_back(intParam("STATION", 104));
    const server_test::Answer answer = rig->call("D0015_AddPunch", "execute", params);
    ASSERT_EQ(answer.status, 200) << answer.error();
    EXPECT_EQ(rig->scalar("SELECT station FROM work_data WHERE employee = ?", {kAdded}).toInt(), 104);
}

TEST_P(PunchChanges, AFailedAddWritesNothing) {
    const QDateTime when = plant->at(0, 11);
    std::vector<wire::Param> wrongType = addParams(kAdded, when, "SUPER");
    // Index 9 is ACTIVITY in addParams(). The name stays and only the value's type changes.
    wrongType[9] = textParam("ACTIVITY", "Packing");
    struct Case {
        const char* story;
        std::vector<wire::Param> params;
        int status;
    };
    // A negative daysBack lies ahead, so -400 is a day 400 days from now, beyond the plant's
    // fiscal weeks.
    const std::vector<Case> cases = {
        {"author longer than 32", addParams(kAdded, when, std::string(33, 'S')), 400},
        {"activity as text", wrongType, 400},
        {"a day without a fiscal week", addParams(kAdded, plant->at(-400, 11), "SUPER"), 500},
        {"an unknown worker: none of the visible ones", addParams(424242, when, "SUPER"), 403},
    };
    const int before = workRows();
    for (const Case& c : cases) {
        const server_test::Answer answer = rig->call("D0015_AddPunch", "execute", c.params);
        // Only the class of the status is compared: 403 and 400 both give 4, while 500 gives 5.
        EXPECT_EQ(answer.status / 100, c.status / 100) << c.story;
        EXPECT_FALSE(answer.error().empty()) << c.story;
        // Each case is held against the count from before the loop, so a row left behind shows at
        // the case that wrote it.
        EXPECT_EQ(workRows(), before) << c.story;
    }
}

TEST_P(PunchChanges, ActivityListOffersTheActiveSkillsMostBookedFirst) {
    // The skills are those of the worker asked for, but the bookings counted belong to kToggled,
    // so the count runs over other workers' rows as well.
    const wire::Rows rows = rig->open("D0014_ActivityList", {textParam("EMPLOYEE1", std::to_string(kSkilled))});
    EXPECT_EQ(columnNames(rows), (std::vector<std::string>{"ACTIVITY", "NAME", "WORKCOUNT"}));
    EXPECT_EQ(columnText(rows, "NAME"), (std::vector<std::string>{"Packing", "Harvesting"}));
    const std::vector<std::string> counts = columnText(rows, "WORKCOUNT");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1], "2") << "today's punch and interval; 30 days ago is not later than today minus 30";
    // Text that is no number is refused like an unknown worker. "6003abc" begins with the number
    // of a visible worker, so reading only the leading digits would let it through.
    for (const char* notANumber : {"no number", "6003abc", ""})
        EXPECT_EQ(rig->call("D0014_ActivityList", "open", {textParam("EMPLOYEE1", notANumber)}).status, 403)
            << "no worker anyone sees: " << notANumber;
}

LABOUR_ENGINES(PunchChanges);

}  // namespace
}  // namespace labour_test
