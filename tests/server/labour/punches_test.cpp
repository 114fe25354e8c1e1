/*
 * Tests what the raw punches provider lists for one worker and day: which rows, in what order, and
 * with which names looked up. populate() spreads his rows over today, yesterday and a day 400 days
 * back, and punches() asks for one of these days.
 */
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

constexpr int kWorker = 4001;

class RawPunches : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        p.worker(kWorker);
        p.team(kWorker, p.today().addDays(-500), 1);  // so that SUPER sees him 400 days ago too
        // Inserted first although it is the latest of the day, so the expected time order cannot
        // come from the order of insertion.
        p.work(kWorker, {p.at(0, 9, 15), Voided, 0, Packing, 3, 4, 301, 8, "SUPER"});
        p.work(kWorker, {p.at(0, 6)});
        // 11700 seconds run from 06:00 to 09:15. Being an interval, it must not be listed.
        p.work(kWorker, {p.at(0, 6), Interval, 11700});
        p.work(kWorker, {p.at(0, 7, 30), Live, 0, 555, 7, 9, 0, 0});  // unknown activity, house and phase
        p.work(kWorker, {p.at(1, 6)});
        p.work(kWorker, {p.at(400, 6, 5), Live, 0, Harvesting, 3});
    }

    wire::Rows punches(int daysBack) {
        return rig->open("DSP_0009_RawPunches",
                         {intParam("EMPLOYEE1", kWorker), dateParam("STARTDATE1", plant->today().addDays(-daysBack))});
    }
};

TEST_P(RawPunches, ListsTheDaysPunchesLiveAndVoidedInTimeOrderWithEveryColumn) {
    const wire::Rows rows = punches(0);
    const std::vector<std::string> names = columnNames(rows);
    EXPECT_EQ(names, (std::vector<std::string>{"STARTING", "STARTTIME", "ACTIVITY", "ACTIVITYNAME", "GHNAME", "PHNAME",
                                               "PATH", "STATION", "MODIFIER", "TIMETYPE", "GHN", "PHN"}));
    const std::string day = plant->today().toString(Qt::ISODate).toStdString();
    // The row with unknown numbers still appears: its activity stays 555 with an empty name, and
    // the columns for house 7 and phase 9 are empty.
    const std::vector<std::vector<std::string>> expected = {
        {day + "T06:00:00.000", "06:00:00", "104", "Harvesting", "GH2", "GROW", "201", "2", "CLOCK", "0", "2", "3"},
        {day + "T07:30:00.000", "07:30:00", "555", "", "", "", "0", "0", "CLOCK", "0", "", ""},
        {day + "T09:15:00.000", "09:15:00", "107", "Packing", "GH3", "HARV", "301", "8", "SUPER", "-11", "3", "4"},
    };
    ASSERT_EQ(rows.rowCount(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < names.size(); ++c)
            EXPECT_EQ(cellText(rows, r, names[c]), expected[r][c]) << "row " << r << " " << names[c];
}

TEST_P(RawPunches, MatchesTheGreenhouseInTheRowsOwnFiscalYear) {
    const wire::Rows old = punches(400);
    ASSERT_EQ(old.rowCount(), 1u);
    // In mid-January, 400 days back falls two calendar years earlier. The plant has greenhouses
    // for this year and last only, so the name is then empty.
    const bool lastYear = plant->today().addDays(-400).year() == plant->today().year() - 1;
    EXPECT_EQ(cellText(old, 0, "GHNAME"), lastYear ? "GH3o" : "") << "house 3 of that year";
    // A day without punches is an empty answer, not an error, since open() throws on any status
    // but 200.
    EXPECT_EQ(punches(2).rowCount(), 0u);
}

TEST_P(RawPunches, AnUnknownWorkerIsRefusedLikeOneOfAnotherTeam) {
    EXPECT_EQ(
        rig->call("DSP_0009_RawPunches", "open", {intParam("EMPLOYEE1", 9999), dateParam("STARTDATE1", plant->today())})
            .status,
        403);
}

LABOUR_ENGINES(RawPunches);

}  // namespace
}  // namespace labour_test
