/*
 * Checks the three overviews: the open issues of all users, a user's own history, and sticky card
 * totals per week. One seed serves them all, so each record is there to be listed by one overview
 * or left out by another, because of its age, user, kind, greenhouse or resolution. Days are
 * counted back from today and compared as ISO text. allRows cuts the wide answers down to the
 * columns a test is about.
 */
#include "ipm_rows.h"
#include "plant_fixture.h"

namespace server_test {
namespace {

using wire::Value;

// A fixed hour makes the order within a day known: records take nine o'clock unless they ask for
// another.
QDateTime daysAgo(int days, int hour = 9) { return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)); }
std::string isoDay(int daysBack) { return QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate).toStdString(); }

class IpmOverview : public PlantSuite<IpmOverview> {
public:
    static void seed(IpmPlant& plant) {
        plant.addUser("scout", 42);
        plant.addUser("other", 43);
        const int year = QDate::currentDate().year();
        // Records reach up to 90 days back, which early in a year is the year before, so
        // greenhouse 3 needs a name in both.
        for (int y : {year - 1, year})
            plant.exec(
                "INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, 3, 'GH3', ?)",
                {y, QStringLiteral("GH3 of %1").arg(y)});
        plant.exec("INSERT INTO phase (phase, short_name, long_name) VALUES (3, 'GROW', 'Growing')");
        for (const auto& [lookup, name] : std::vector<std::pair<int, QString>>{{1, "Aphids"}, {2, "Whitefly"}})
            addLookup(plant, 182, lookup, lookup * 10, name);
        // Entered twice on purpose: an issue of this severity must still be listed once.
        addLookup(plant, 183, 2, 20, "Medium");
        addLookup(plant, 183, 2, 20, "Medium");
        // Weeks of seven days ending today, back to 13 weeks ago.
        const QDate today = QDate::currentDate();
        // Week 0 runs from six days ago to today and has number 60. Week 5 runs from 41 to 35 days
        // ago and has number 55.
        for (int week = 0; week < 14; ++week) {
            const QDate end = today.addDays(-7 * week);
            plant.exec(
                "INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) "
                "VALUES ('WKS', ?, ?, ?, ?)",
                {end.addDays(-6), end, year, 60 - week});
        }

        // Issues: open, open but old, resolved, open from another user with a photo.
        addRecord(plant, {6100001, daysAgo(2), "SCOUT", false, 3, 1, 0, {}, "Aphids on row 4", 42});
        // One day outside the 60 days the to-do list is asked for.
        addRecord(plant, {6100002, daysAgo(61), "SCOUT", false, 3, 1, 0, {}, "too old"});
        addRecord(plant, {6100003, daysAgo(1), "SCOUT", false, 3, 2, 0, "Sprayed", "resolved"});
        addRecord(plant, {6100004, daysAgo(5), "OTHER", false, 3, 2, 0, "", "Whitefly in bay 2", 43});
        // A resolution of one blank counts as none, so the issue stays open. Employee 999 does not
        // exist, so the reporter falls back to the user name OTHER.
        addRecord(plant, {6100005, daysAgo(0, 7), "OTHER", false, 3, 2, 0, " ", "blank resolution", 999});
        addPhoto(plant, 6100004, QByteArray("\xff\xd8thumb", 7));
        linkPhoto(plant, 6100004, 6100004);
        // Sticky cards of greenhouse 3 over the weeks, one of another house, one too old.
        addRecord(plant, {6100010, daysAgo(0), "SCOUT", true, 3, 1, 12});
        addRecord(plant, {6100011, daysAgo(3), "SCOUT", true, 3, 1, 8});
        addRecord(plant, {6100012, daysAgo(3), "OTHER", true, 3, 2, 5});
        addRecord(plant, {6100013, daysAgo(8), "SCOUT", true, 3, 1, 30});
        // Same day and type as the record before but in greenhouse 4: the history lists it, while
        // the weekly sums of greenhouse 3 must not.
        addRecord(plant, {6100014, daysAgo(8), "SCOUT", true, 4, 1, 99});
        addRecord(plant, {6100015, daysAgo(40), "SCOUT", true, 3, 2, 7});
        addRecord(plant, {6100016, daysAgo(90), "SCOUT", true, 3, 2, 70});
    }
};

// Keeps the rows in the order of the answer and the cells in the order asked for. The positions
// count from 0 and must exist in the answer.
std::vector<std::vector<std::string>> allRows(const wire::Rows& rows, std::vector<std::size_t> columns) {
    std::vector<std::vector<std::string>> seen;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::vector<std::string> cells = rowTexts(rows, r);
        std::vector<std::string> picked;
        for (std::size_t c : columns) picked.push_back(cells[c]);
        seen.push_back(picked);
    }
    return seen;
}

// 6100003 is missing because it was resolved, 6100002 because of its age. The issues of both users
// are mixed by time alone.
TEST_P(IpmOverview, ToDoListHoldsTheOpenIssuesOfEveryUserNewestFirst) {
    IpmSession scout(plant(), "scout");
    const wire::Rows rows = scout.rows("D0021_IPMToDoList", {{"SINCE1", Value::date(isoDay(60))}});
    // The greenhouse name belongs to the year of the record, five days ago, which in the first
    // days of January is not the current year.
    const std::string year = std::to_string(QDate::currentDate().addDays(-5).year());
    const std::vector<std::vector<std::string>> expected{
        {"6100005", "Whitefly", "Medium", "OTHER", "blank resolution", "null"},
        {"6100001", "Aphids", "Medium", "Scout Tester", "Aphids on row 4", "null"},
        {"6100004", "Whitefly", "Medium", "Other Tester", "Whitefly in bay 2", "6100004"},
    };
    // IPMID, TYPENAME, SEVERITYNAME, REPORTER, COMMENTS, PHOTO_ID
    EXPECT_EQ(allRows(rows, {0, 9, 10, 11, 12, 13}), expected);
    ASSERT_EQ(rows.rowCount(), 3u);
    // Row 2 is issue 6100004, the one with the photo.
    EXPECT_EQ(rows.text(2, 7), "GH3 of " + year);
    EXPECT_EQ(rows.text(2, 8), "GROW");
    EXPECT_EQ(rows.text(2, 2).substr(0, 10), isoDay(5));
}

// The user name is sent in small letters and still finds the records of SCOUT. Kind 1 is an issue,
// resolved or not, and kind 2 a sticky card. 6100014 and 6100013 share one time, and the higher
// number comes first.
TEST_P(IpmOverview, HistoryHoldsTheUsersOwnRecordsOfBothKinds) {
    IpmSession scout(plant(), "scout");
    const wire::Rows rows =
        scout.rows("D0023_IPMHistory", {{"USERNAME", Value::string("scout")}, {"SINCE1", Value::date(isoDay(30))}});
    // IPMID, RECORDKIND, IPMTYPE, DATA1
    const std::vector<std::vector<std::string>> expected{
        {"6100010", "2", "1", "12"}, {"6100003", "1", "2", "0"},  {"6100001", "1", "1", "0"},
        {"6100011", "2", "1", "8"},  {"6100014", "2", "1", "99"}, {"6100013", "2", "1", "30"},
    };
    EXPECT_EQ(allRows(rows, {0, 3, 5, 6}), expected);
}

TEST_P(IpmOverview, StickyCardWeeksSumOneGreenhousePerWeekAndType) {
    IpmSession scout(plant(), "scout");
    // 83 days ago is the first day of week 11, so the answer can span twelve whole weeks. The card
    // from 90 days ago falls in the week before and is left out.
    const wire::Rows rows = scout.rows("D0024_IPMStickyCardWeeks",
                                       {{"GREENHOUSE", Value::integer(3)}, {"SINCE1", Value::date(isoDay(83))}});
    // WEEKSTART, WEEKNUMBER, IPMTYPE, TYPENAME, CARDS, TOTAL
    const std::vector<std::vector<std::string>> expected{
        {isoDay(41), "55", "2", "Whitefly", "1", "7"},
        {isoDay(13), "59", "1", "Aphids", "1", "30"},
        {isoDay(6), "60", "1", "Aphids", "2", "20"},
        {isoDay(6), "60", "2", "Whitefly", "1", "5"},
    };
    EXPECT_EQ(allRows(rows, {0, 2, 3, 4, 5, 6}), expected);
}

IPM_ENGINES(IpmOverview);

}  // namespace
}  // namespace server_test
