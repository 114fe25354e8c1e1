/*
 * Checks the list of choices the tablet's screens are filled from, and the column names and order
 * of the row providers. The seed puts rows that must be listed beside near misses, such as last
 * year's greenhouses, paths of other weeks and groups that do not belong. The first test then
 * compares the complete answer, so an extra, missing or misplaced row fails it. The second looks
 * at column names only and needs no matching rows. Both read through a signed-in session and
 * change nothing.
 */
#include "ipm_rows.h"
#include "plant_fixture.h"

namespace server_test {
namespace {

// The dates are counted from today, because which greenhouses and paths are listed depends on the
// current date.
class IpmLookups : public PlantSuite<IpmLookups> {
public:
    static void seed(IpmPlant& plant) {
        plant.addUser("scout", 42);
        const QDate today = QDate::currentDate();
        const int year = today.year();
        // Greenhouse 3 is in both years under different names, and 9 only in last year's. The
        // expected list has this year's name for 3 and leaves 9 out.
        for (const auto& [fiscalYear, number, name] :
             std::vector<std::tuple<int, int, QString>>{{year - 1, 3, "GH3 Old Cucumbers"},
                                                        {year - 1, 9, "GH9 Gone"},
                                                        {year, 3, "GH3 Tomatoes"},
                                                        {year, 1, "GH1 Propagation"}})
            plant.exec("INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, ?, ?, ?)",
                       {fiscalYear, number, QStringLiteral("GH%1").arg(number), name});
        // The short and long names differ, so the expected GROW and PROP show that phases are
        // listed by their short name, while varieties are listed by their long one.
        plant.exec(
            "INSERT INTO phase (phase, short_name, long_name) VALUES (3, 'GROW', 'Growing'), "
            "(1, 'PROP', 'Propagation')");
        plant.exec("INSERT INTO variety (variety, short_name, long_name) VALUES (2, 'CHERRY', 'Cherry Tomato')");
        plant.exec("INSERT INTO bay (bay, long_name) VALUES (4, 'Bay 04')");
        plant.exec("INSERT INTO supervisor (supervisor, long_name) VALUES (1, 'Maren Castell')");
        plant.exec("INSERT INTO section (section, long_name) VALUES (2, 'Section B')");
        // Last week, the week around today and next week, each with a path of its own.
        const QDate weekStart = today.addDays(-3);
        // Week 1 runs from three days ago to three days ahead. Week 0 ends four days ago and week
        // 2 starts four days ahead, so exactly one of the three holds today.
        for (int week = 0; week < 3; ++week) {
            const QDate start = weekStart.addDays(7 * (week - 1));
            plant.exec(
                "INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) "
                "VALUES ('WKS', ?, ?, ?, ?)",
                {start, start.addDays(6), year, 50 + week});
            // Tied to its period by fiscal year and week number: path 301 belongs to week 51, the
            // one around today, so 300 and 302 must not be listed.
            plant.exec(
                "INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) "
                "VALUES (?, ?, ?, ?, 3, 3)",
                {year, 50 + week, 300 + week, QStringLiteral("GH3 Path %1").arg(week)});
        }
        // A period of another category around today lists nothing.
        plant.exec(
            "INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) "
            "VALUES ('MTH', ?, ?, ?, 1)",
            {today.addDays(-20), today.addDays(20), year});
        // Its period does hold today, so the category is what keeps path 399 out of the list.
        plant.exec(
            "INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) "
            "VALUES (?, 1, 399, 'GH3 Month Path', 3, 3)",
            {year});
        struct Lookup {
            int group, lookup, sort;
            const char* response;
        };
        // Group 183 has the same Medium row twice and must list it once. Group 192 has equal sort
        // orders, and even equal responses, to settle the order of ties. Groups 181, 205 and 2
        // must not appear at all.
        for (const Lookup& l : std::vector<Lookup>{{182, 2, 20, "Whitefly"},
                                                   {182, 1, 10, "Aphids"},
                                                   {183, 2, 20, "Medium"},
                                                   {183, 2, 20, "Medium"},
                                                   {183, 1, 10, "Low"},
                                                   {192, 3, 0, "Same"},
                                                   {192, 1, 0, "Same"},
                                                   {192, 2, 0, "Another"},
                                                   {194, -1, -10, "(no zone)"},
                                                   {197, 5, 50, "Temperature"},
                                                   {197, 17, 170, "Spare Caption"},
                                                   {197, -1, -10, "No Caption"},
                                                   {204, 1012, 0, "excluded"},
                                                   {207, 221, 2210, "2"},
                                                   {181, 1, 0, "not ours"},
                                                   {205, 1, 0, "not ours"},
                                                   {2, 1, 1, "a station"}})
            addLookup(plant, l.group, l.lookup, l.sort, QString::fromLatin1(l.response));
    }
};

// Groups come from the highest number down. Within a group rows go by sort order, then response,
// then lookup: in group 192 Another (2) comes before Same (1) and Same (3).
TEST_P(IpmLookups, ListEveryGroupInTheOrderTheScreenReadsThem) {
    IpmSession scout(plant(), "scout");
    const wire::Rows rows = scout.rows("DSP_0012_IPM_LOOKUPS");
    std::vector<std::vector<std::string>> seen;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) seen.push_back(rowTexts(rows, r));
    // Groups 1001 to 1007 are drawn from the tables for greenhouses, phases, varieties, bays,
    // supervisors, sections and paths, the others from the lookups. The table groups have sort
    // order 0, except paths, which repeat their number: 301 and 301.
    const std::vector<std::vector<std::string>> expected{
        {"1007", "301", "301", "GH3 Path 1"},
        {"1006", "2", "0", "Section B"},
        {"1005", "1", "0", "Maren Castell"},
        {"1004", "4", "0", "Bay 04"},
        {"1003", "2", "0", "Cherry Tomato"},
        {"1002", "3", "0", "GROW"},
        {"1002", "1", "0", "PROP"},
        {"1001", "1", "0", "GH1 Propagation"},
        {"1001", "3", "0", "GH3 Tomatoes"},
        {"207", "221", "2210", "2"},
        {"204", "1012", "0", "excluded"},
        {"197", "-1", "-10", "No Caption"},
        {"197", "5", "50", "Temperature"},
        {"197", "17", "170", "Spare Caption"},
        {"194", "-1", "-10", "(no zone)"},
        {"192", "2", "0", "Another"},
        {"192", "1", "0", "Same"},
        {"192", "3", "0", "Same"},
        {"183", "1", "10", "Low"},
        {"183", "2", "20", "Medium"},
        {"182", "1", "10", "Aphids"},
        {"182", "2", "20", "Whitefly"},
    };
    // Comparing whole lists also proves what is absent, such as GH9 Gone and GH3 Month Path.
    EXPECT_EQ(seen, expected);
}

// The answer's columns for every row provider, in the order of the contract.
struct Columns {
    const char* provider;
    std::vector<wire::Param> params;
    std::vector<std::string> names;
};

// The seed has no issues, photos or punches, so several of these answers have no row to show.
// Their columns must be named all the same.
TEST_P(IpmLookups, RowProvidersAnswerTheirColumnsInOrder) {
    IpmSession scout(plant(), "scout");
    // No number is in use in this range; the two providers that take it still answer with their
    // LASTID column.
    const std::vector<wire::Param> range{{"USERID1", wire::Value::integer(4200000)},
                                         {"USERID2", wire::Value::integer(4200000)},
                                         {"USERID3", wire::Value::integer(4299999)}};
    // The parameter takes the day as ISO text, year first.
    const std::string since = QDate::currentDate().addDays(-30).toString(Qt::ISODate).toStdString();
    const std::vector<Columns> cases{
        {"DSP_0012_IPM_LOOKUPS", {}, {"GROUPTYPE", "LOOKUP", "SORTORDER", "RESPONSE"}},
        {"D0016_NewIPMID", range, {"LASTID"}},
        {"D0018_NewIPMPhotoID", range, {"LASTID"}},
        {"D0017_LastPunch",
         {{"USERNAME", wire::Value::string("SCOUT")}},
         {"EMPLOYEE", "STARTING", "GREENHOUSE", "PHASE", "PATH", "ACTIVITY", "NAME"}},
        {"D0021_IPMToDoList",
         {{"SINCE1", wire::Value::date(since)}},
         {"IPMID", "IPMREF", "IPMSTAMP", "GREENHOUSE", "PHASE", "IPMTYPE", "IPMSEVERITY", "GREENHOUSENAME", "PHASENAME",
          "TYPENAME", "SEVERITYNAME", "REPORTER", "COMMENTS", "PHOTO_ID"}},
        {"D0022_IPMPhotoThumbnail", {{"PHOTO_ID", wire::Value::integer(1)}}, {"PHOTO_ID", "PHOTO_TN"}},
        {"D0023_IPMHistory",
         {{"USERNAME", wire::Value::string("SCOUT")}, {"SINCE1", wire::Value::date(since)}},
         {"IPMID", "IPMREF", "IPMSTAMP", "RECORDKIND", "GREENHOUSE", "IPMTYPE", "DATA1", "GREENHOUSENAME", "PHASENAME",
          "TYPENAME", "SEVERITYNAME", "REPORTER", "COMMENTS", "PHOTO_ID"}},
        {"D0024_IPMStickyCardWeeks",
         {{"GREENHOUSE", wire::Value::integer(3)}, {"SINCE1", wire::Value::date(since)}},
         {"WEEKSTART", "FISCALYEAR", "WEEKNUMBER", "IPMTYPE", "TYPENAME", "CARDS", "TOTAL"}},
    };
    for (const Columns& c : cases) {
        const wire::Rows rows = scout.rows(c.provider, c.params);
        // A failed request comes back from rows() without columns, so it fails this comparison as
        // well as the status check in rows().
        std::vector<std::string> names;
        for (const wire::Column& column : rows.columns()) names.push_back(column.name);
        EXPECT_EQ(names, c.names) << c.provider;
    }
}

IPM_ENGINES(IpmLookups);

}  // namespace
}  // namespace server_test
