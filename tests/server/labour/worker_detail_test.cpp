/*
 * Checks what a worker's detail record says about a given day, and the photo kept under the same
 * employee number. The populate step writes two workers, one with assignments, work and a photo,
 * the other with little more than a team; the tests then ask for one day at a time and compare the
 * cells. Rows are dated relative to the plant's today, so the expected dates are computed from it
 * as well.
 */
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

constexpr int kWorker = 5001, kNoShift = 5002;

class WorkerDetail : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        p.worker(kWorker);
        // An assignment holds from its date until a later one begins. Today takes the one from 20
        // days ago; the one dated five days ahead counts only once that day is asked for, and 30
        // days ago neither has begun, so the team given at creation applies.
        p.team(kWorker, p.today().addDays(-20), 2);
        p.team(kWorker, p.today().addDays(5), 1);
        p.shift(kWorker, p.today().addDays(-3), LateShift);
        // Only intervals set FIRST_PUNCH and LAST_PUNCH: the answer is 50 days ago at 06:00 and 2
        // days ago at 14:00, although punches lie both before and after them.
        p.work(kWorker, {p.at(50, 6), Interval, 3600});
        p.work(kWorker, {p.at(60, 6)});  // a punch: not a first interval
        p.work(kWorker, {p.at(2, 14), Interval, 3600});
        p.work(kWorker, {p.at(0, 15)});  // a punch after the last interval
        rig->exec("INSERT INTO logo (logo_num, logo_data, modified, modifier) VALUES (?, ?, ?, 'SUPER')",
                  {kWorker, QByteArray("\xff\xd8jpeg", 6), p.at(10, 9)});
        // Written with plain statements because this worker needs a null last name, no default
        // activity and no shift.
        rig->exec("INSERT INTO employee (employee, first_name, last_name) VALUES (?, 'No', NULL)", {kNoShift});
        // With station 99 the clock name, phase and house columns DEF_CLOCK_NAME, DEF_PH and
        // DEF_GH are expected to be null.
        rig->exec("INSERT INTO worker (employee, status, def_activity, def_station) VALUES (?, 1, NULL, 99)",
                  {kNoShift});
        p.team(kNoShift, p.today().addDays(-1), 1);
    }

    // Both ends of the period get the same day, so the answer describes that day alone.
    wire::Rows info(int employee, const QDate& day) {
        return rig->open("DSP_0010_WorkerInfo",
                         {dateParam("STARTDATE1", day), dateParam("STARTDATE2", day), intParam("EMPLOYEE1", employee)});
    }
};

TEST_P(WorkerDetail, FillsEveryColumnFromTheAssignmentsOfTheDay) {
    const wire::Rows rows = info(kWorker, plant->today());
    ASSERT_EQ(rows.rowCount(), 1u);
    const auto day = [&](int back) { return plant->today().addDays(-back).toString(Qt::ISODate).toStdString(); };
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"EMPLOYEE", "5001"},
        {"NAME", "First5001 Last5001"},
        {"TEAMNAME", "Harvest South"},
        {"TEAM", "2"},
        {"SHIFT", "2"},
        {"TEAMDATE", day(20)},
        {"SHIFTNAME", "Late Shift"},
        {"SHIFTDATE", day(3)},
        {"TOTAL_HOURS", "1234.5"},
        {"TOTAL_DAYS", "160"},
        {"FIRST_PUNCH", day(50) + "T06:00:00.000"},
        {"LAST_PUNCH", day(2) + "T14:00:00.000"},
        {"DEF_ACTIVITY", "104"},
        {"DEF_ACTIVITYNAME", "Harvesting"},
        {"DEF_CLOCK", "2"},
        {"DEF_CLOCK_NAME", "Clock 2"},
        {"DEF_CLOCK_PHASE", "GROW"},
        {"DEF_PH", "3"},
        {"DEF_GH", "3"},  // this year's houses of phase 3 are 2 and 3; last year's 9 does not count
        {"DEF_PATH", "201"},
        {"PHOTOPRESENT", "2"},
        {"START", "14:00:00"},
        {"FINISH", "22:30:00"},
    };
    // The loop below indexes the columns by position, so a differing count has to stop the test
    // here. Position and name are both part of what is checked.
    ASSERT_EQ(rows.columns().size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_EQ(rows.columns()[c].name, expected[c].first);
        EXPECT_EQ(cellText(rows, 0, expected[c].first), expected[c].second) << expected[c].first;
    }
}

TEST_P(WorkerDetail, TeamAndShiftFollowTheDateAsked) {
    const wire::Rows before = info(kWorker, plant->today().addDays(-30));
    ASSERT_EQ(before.rowCount(), 1u);
    EXPECT_EQ(cellText(before, 0, "TEAMNAME"), "Harvest North");
    EXPECT_EQ(cellText(before, 0, "SHIFTNAME"), "Day Shift");
    EXPECT_EQ(cellText(before, 0, "START"), "06:00:00");
    const wire::Rows later = info(kWorker, plant->today().addDays(5));
    EXPECT_EQ(cellText(later, 0, "TEAMNAME"), "Harvest North");
}

TEST_P(WorkerDetail, WorkerWithoutShiftOrPhotoHasNullsAndAnUnknownNumberIsRefused) {
    const wire::Rows rows = info(kNoShift, plant->today());
    ASSERT_EQ(rows.rowCount(), 1u);
    // The null last name counts as empty text and the joining space remains. Joining with a null
    // in standard SQL would have made the whole name null.
    EXPECT_EQ(cellText(rows, 0, "NAME"), "No ");
    for (const char* column : {"SHIFT", "SHIFTNAME", "SHIFTDATE", "FIRST_PUNCH", "LAST_PUNCH", "DEF_ACTIVITYNAME",
                               "DEF_CLOCK_NAME", "DEF_PH", "DEF_GH", "START"})
        EXPECT_TRUE(rows.isNull(0, std::size_t(rows.columnIndex(column)))) << column;
    EXPECT_EQ(cellText(rows, 0, "PHOTOPRESENT"), "1");
    // The raw answer is needed here, because the point is its status and not its rows.
    const server_test::Answer unknown =
        rig->call("DSP_0010_WorkerInfo", "open",
                  {dateParam("STARTDATE1", plant->today()), dateParam("STARTDATE2", plant->today()),
                   intParam("EMPLOYEE1", 9999)});
    EXPECT_EQ(unknown.status, 403);
}

TEST_P(WorkerDetail, PhotoProviderAnswersTheImageBytes) {
    const wire::Rows photo = rig->open("D0026_WorkerPhotos", {intParam("EMPLOYEE", kWorker)});
    ASSERT_EQ(photo.rowCount(), 1u);
    // The leading bytes are not valid UTF-8, so a text conversion anywhere on the way would change
    // them; the length is given to compare exactly six bytes.
    EXPECT_EQ(photo.text(0, 1), std::string("\xff\xd8jpeg", 6));
    EXPECT_EQ(cellText(photo, 0, "MODIFIER"), "SUPER");
    // A worker without a photo yields no row at all, not a row with a null image.
    EXPECT_EQ(rig->open("D0026_WorkerPhotos", {intParam("EMPLOYEE", kNoShift)}).rowCount(), 0u);
}

LABOUR_ENGINES(WorkerDetail);

}  // namespace
}  // namespace labour_test
