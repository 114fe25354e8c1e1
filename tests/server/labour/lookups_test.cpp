/*
 * Checks the whole answer of the lookup provider, both content and order. populate() adds further
 * rows to the plant's lookups; the test then joins each answered row into one string and compares
 * the full list, so a missing, extra, repeated or misplaced row fails.
 */
#include "labour_fixture.h"

namespace labour_test {
namespace {

class LabourLookups : public LabourSuite {
protected:
    void populate(LabourPlant&) override {
        // A site's pick lists hold exact duplicates and rows of other groups.
        rig->exec(
            "INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES "
            "(2, 8, 8, 'Clock 8'), (15, 1, 1, 'Check badge'), (15, 2, 0, 'Zulu'), (204, 7, 0, 'x'), "
            "(3, 1, 0, 'other group')");
    }
};

TEST_P(LabourLookups, GivesStationsGroup15GreenhousesPhasesAndThisWeeksPathsOnceEach) {
    const wire::Rows rows = rig->open("D0021_Labour_Lookups");
    const std::vector<std::string> names = columnNames(rows);
    EXPECT_EQ(names, (std::vector<std::string>{"GROUPTYPE", "LOOKUP", "SORTORDER", "RESPONSE"}));
    std::vector<std::string> seen;
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        seen.push_back(cellText(rows, r, "GROUPTYPE") + "/" + cellText(rows, r, "LOOKUP") + "/" +
                       cellText(rows, r, "SORTORDER") + "/" + cellText(rows, r, "RESPONSE"));
    // Within group 15 the sort order decides: Zulu (0) comes before Check badge (1), although its
    // lookup number and its name would put it last. The inserted rows of groups 204 and 3 must not
    // appear.
    EXPECT_EQ(seen, (std::vector<std::string>{"1007/201/201/GH2 Path 01", "1007/202/202/GH2 Path 02",
                                              "1007/301/301/GH3 Path 01", "1002/3/0/Growing", "1002/4/0/Harvest",
                                              "1001/2/0/Greenhouse 2", "1001/3/0/Greenhouse 3", "15/2/0/Zulu",
                                              "15/1/1/Check badge", "2/2/2/Clock 2", "2/8/8/Clock 8"}));
}

LABOUR_ENGINES(LabourLookups);

}  // namespace
}  // namespace labour_test
