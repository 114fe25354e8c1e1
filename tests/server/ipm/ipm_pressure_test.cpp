// Card counts per card-day, their action levels, the alerts and resolutions
// they lead to, every template's record, and treatments judged by the counts
// at their places, against the real server on both engines.
#include "ipm/card_days.h"
#include "ipm/ipm_providers.h"
#include "ipm_rows.h"
#include "plant_fixture.h"

namespace server_test {
namespace {

using wire::Value;

// Read once, when the test program starts. The seed and the expected values count back from this
// one day, so they keep agreeing with each other on whichever date the suite runs.
const QDate kToday = QDate::currentDate();
// Zero is today and larger numbers lie further back. The result has the form yyyy-MM-dd, which is
// what the date cells of the answers are compared with as text.
std::string isoDay(int daysBack) { return kToday.addDays(-daysBack).toString(Qt::ISODate).toStdString(); }

// One sticky-card count of a pest: place (house, path, bay), days back, count.
struct Card {
    // Ids must not collide with the ones the tests store themselves: 4200030, 4200101 to 4200104,
    // 4200201 and 4200301. The seed uses 4200001 to 4200017, 4200020, 4200021 and 4200400 to
    // 4200469.
    int ipmid;
    int greenhouse, path, bay;
    int daysBack;
    int type;
    int count;
    // When given, it must lie further back than daysBack, as the difference is the exposure of a
    // first reading: hung 34 days back and read 27 days back makes 7 days.
    int hungDaysBack = -1;  // -1: hanging day not known
    // Zero stands for no particular crop and matches the general row of ipm_threshold; 7 selects
    // the lower levels seeded for the cherry crop.
    int variety = 0;
    QString resolution = {};
    // Sets the order of readings within a day and does not change the exposure: 4200006 at 8
    // o'clock and 4200007 at 9 o'clock two weeks later still count as 14 days.
    int hour = 8;
};

// Writes straight to the table through the test's own connection, so a card can have any date,
// resolution or house without passing the server's checks. That is how readings from weeks ago get
// in.
void addCard(IpmPlant& plant, const Card& card) {
    const QDateTime stamp(kToday.addDays(-card.daysBack), QTime(card.hour, 0));
    // The values must follow the order of the question marks, which skip the literals for ipmref,
    // post, comments and modifier. The count goes to data1 and the hanging day to data13. An
    // unknown hanging day is bound as a null that still has the type of a date. The time of the
    // reading also serves as the time of modification.
    plant.exec(
        "INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, path, bay, post, data1, data13, "
        "variety, comments, resolution, modified, modifier) VALUES (?, 'REF', ?, ?, ?, ?, ?, 1, ?, ?, ?, '', ?, ?, "
        "'SCOUT')",
        {card.ipmid, stamp, card.type, card.greenhouse, card.path, card.bay, card.count,
         card.hungDaysBack < 0 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(kToday.addDays(-card.hungDaysBack)),
         card.variety, card.resolution, stamp});
}

// These numbers are the keys of the pest names in lookup 182 and the ipmtype of cards and
// thresholds. Only Thrips gets threshold rows, so Whitefly shows what happens to a pest without
// levels.
constexpr int kThrips = 1, kWhitefly = 2;

class IpmPressure : public PlantSuite<IpmPressure> {
public:
    // The expected numbers of nearly every test are worked out from these rows, so one more card
    // in house 2 or 3 can change a weekly total, a heat map cell, a house light and the To-Do list
    // at once. Tests that store records of their own mostly use houses 7, 8 and 9 to stay clear of
    // that.
    static void seed(IpmPlant& plant) {
        plant.addUser("scout", 42);
        plant.addUser("visitor", 44);
        // The two users differ in the module they may use. Requests for counts and open items
        // succeed for scout with 217, while visitor with 190 is answered 403.
        plant.exec("INSERT INTO module_access (username, module, submodule) VALUES ('SCOUT', 217, 0)");
        plant.exec("INSERT INTO module_access (username, module, submodule) VALUES ('VISITOR', 190, 0)");
        addLookup(plant, 182, kThrips, 10, "Thrips");
        addLookup(plant, 182, kWhitefly, 20, "Whitefly");
        // Key 3 is what the treatment test sends as DATAUNITS5, and it comes back as the rate unit
        // "ml/l".
        addLookup(plant, 201, 3, 10, "ml/l");
        const int year = kToday.year();
        // House 4 has cards but no row here, so its To-Do title shows the bare number, "4 / 401",
        // where house 2 shows "GH2 / 201". Both years are filled because weeks that reach back
        // over New Year may touch the previous one.
        for (int house : {2, 3})
            for (int y : {year - 1, year})
                plant.exec("INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, ?, ?, ?)",
                           {y, house, QStringLiteral("GH%1").arg(house), QStringLiteral("Greenhouse %1").arg(house)});
        plant.exec("INSERT INTO phase (phase, short_name, long_name) VALUES (1, 'GROW', 'Growing')");
        plant.exec("INSERT INTO variety (variety, short_name, long_name) VALUES (7, 'CHERRY', 'Cherry tomato')");
        // The heat map has one cell for each path and bay, so three bays and the two paths of
        // house 2 make the six rows its test expects.
        for (int bay = 1; bay <= 3; ++bay)
            plant.exec("INSERT INTO bay (bay, long_name) VALUES (?, ?)", {bay, QStringLiteral("Bay %1").arg(bay)});
        // Weeks of seven days ending today: week 0 is the last six days and today.
        for (int week = 0; week < 8; ++week) {
            // Week 1, for example, ends 7 days back and starts 13 days back. The eight weeks
            // therefore join without gaps and reach 55 days back, so the cards read 60 days back
            // lie before the first of them.
            const QDate end = kToday.addDays(-7 * week);
            // All weeks are filed under the current year and numbered from 60 down to 53, so a
            // later week has a higher number even when the eight weeks span New Year.
            plant.exec(
                "INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES ('WKS', ?, ?, ?, ?)",
                {end.addDays(-6), end, year, 60 - week});
            // Paths are stored per week, so each one has to be repeated for all eight weeks to be
            // known in whichever week a reading falls.
            for (const auto& [house, path] : std::vector<std::pair<int, int>>{{2, 201}, {2, 202}, {3, 301}})
                plant.exec("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) "
                           "VALUES (?, ?, ?, ?, ?, 1)",
                           {year, 60 - week, path, QString::number(path), house});
        }
        // Thrips: yellow from 2, red from 4 a card-day; the cherry crop's own levels are lower.
        plant.exec("INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                   "VALUES (1, 0, 2, 4, ?, 'SUPER'), (1, 7, 1, 2, ?, 'SUPER')",
                   {QDateTime::currentDateTime(), QDateTime::currentDateTime()});

        // A rate is the count divided by the days since the previous reading at the same place, or
        // since the hanging day for a first reading, or by seven when neither is known. For 201/1
        // that gives 14 / 7 = 2, then 28 / 7 = 4, then 17 / 17 = 1. Changing the day of one card
        // therefore also changes the rate of the next card at that place.
        for (const Card& card : std::vector<Card>{
                 // 201/1: hung 34 days back, read twice a week apart (2.0, then 4.0 crossing red), then 17 days later.
                 {4200001, 2, 201, 1, 27, kThrips, 14, 34},
                 {4200002, 2, 201, 1, 20, kThrips, 28},
                 {4200003, 2, 201, 1, 3, kThrips, 17},
                 {4200004, 2, 201, 1, 3, kWhitefly, 5},
                 // 201/2: hanging not known, no earlier reading: seven days assumed.
                 {4200005, 2, 201, 2, 20, kThrips, 7},
                 // 201/3: just under red, then over it two weeks later.
                 {4200006, 2, 201, 3, 17, kThrips, 27},
                 {4200007, 2, 201, 3, 3, kThrips, 56, -1, 0, {}, 9},
                 // 202/1: the cherry crop, 2.0 is red for it.
                 {4200008, 2, 202, 1, 3, kThrips, 14, 10, 7, {}, 10},
                 // 202/2: over red but resolved.
                 {4200009, 2, 202, 2, 17, kThrips, 35, -1, 0, "Released predators"},
                 // Another house, green; and one to be resolved by a test.
                 {4200010, 3, 301, 1, 3, kThrips, 7},
                 {4200011, 3, 301, 2, 2, kThrips, 35},
                 // House 4, weeks ago: 401/1 crosses red twice; 401/2 too, the later crossing resolved.
                 {4200012, 4, 401, 1, 60, kThrips, 35},
                 {4200013, 4, 401, 1, 53, kThrips, 7},
                 {4200014, 4, 401, 1, 46, kThrips, 35},
                 {4200015, 4, 401, 2, 60, kThrips, 35},
                 {4200016, 4, 401, 2, 53, kThrips, 7},
                 {4200017, 4, 401, 2, 46, kThrips, 35, -1, 0, "Sprayed"},
             })
            addCard(plant, card);
        // More open issues than the list reads at once.
        for (int n = 0; n < 70; ++n)
            plant.exec("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, data2, comments, modified, "
                       "modifier) VALUES (?, 'MANY', ?, 2, 6, 0, 'Torn screen', ?, 'SCOUT')",
                       {4200400 + n, QDateTime(kToday.addDays(-100), QTime(8, 0)), QDateTime::currentDateTime()});
        // An open issue and a resolved one (issues fill DATA2).
        plant.exec("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, path, data1, data2, comments, "
                   "resolution, modified, modifier) VALUES (4200020, 'ISS', ?, 2, 3, 301, 1, 0, 'Whitefly adults', '', "
                   "?, 'SCOUT'), (4200021, 'ISS', ?, 2, 3, 301, 1, 0, 'done', 'Sprayed', ?, 'SCOUT')",
                   {QDateTime(kToday.addDays(-90), QTime(11, 0)), QDateTime(kToday.addDays(-90), QTime(11, 0)),
                    QDateTime(kToday.addDays(-1), QTime(11, 0)), QDateTime(kToday.addDays(-1), QTime(11, 0))});
    }

protected:
    // The cells of some columns of every row, by column name.
    static std::vector<std::vector<std::string>> cells(const wire::Rows& rows, const std::vector<std::string>& names) {
        std::vector<std::vector<std::string>> seen;
        for (std::size_t r = 0; r < rows.rowCount(); ++r) {
            const std::vector<std::string> all = rowTexts(rows, r);
            std::vector<std::string> picked;
            for (const std::string& name : names) {
                const int c = rows.columnIndex(name);
                // A column the answer lacks becomes a readable text in the comparison. Without the
                // check, -1 turned into an index would read far outside the row.
                picked.push_back(c < 0 ? "no column " + name : all[std::size_t(c)]);
            }
            seen.push_back(picked);
        }
        return seen;
    }

    // Zero for type, path or bay means all of them, as the tests use it. The default of 27 days
    // back is the first day of the fourth week, so the chart covers exactly four whole weeks,
    // starting 27, 20, 13 and 6 days back.
    wire::Rows chart(int type, int path, int bay, int sinceBack = 27) {
        return IpmSession(plant(), "scout")
            .rows("D0050_IPMCardDayWeeks", {{"GREENHOUSE", Value::integer(2)},
                                            {"IPMTYPE", Value::integer(type)},
                                            {"PATH", Value::integer(path)},
                                            {"BAY", Value::integer(bay)},
                                            {"SINCE1", Value::date(isoDay(sinceBack))},
                                            {"UNTIL1", Value::date(isoDay(0))}});
    }

    // Returns the bare answer instead of demanding success, so refusals can be checked by their
    // status. The user goes into MODIFIER and may differ from the user of the session, which is
    // how a resolution in someone else's name is tried.
    static Answer resolve(IpmSession& session, int ipmid, const std::string& text, const char* user = "SCOUT") {
        return session.execute("D0056_IPMResolve", {{"IPMID", Value::integer(ipmid)},
                                                    {"RESOLUTION", Value::string(text, wire::Type::WideString)},
                                                    {"MODIFIER", Value::string(user)}});
    }

    // Every parameter the template record provider declares, null unless given.
    static std::vector<wire::Param> templateRecord(int ipmid, int kind, std::map<std::string, Value> given) {
        // emplace leaves a key alone that is already there, so what the caller passed wins over
        // these defaults. The map is taken by value, so the caller's own copy stays as it was.
        given.emplace("IPMID", Value::integer(ipmid));
        given.emplace("IPMREF", Value::string("TPL" + std::to_string(kind)));
        given.emplace("USERNAME6", Value::string("SCOUT"));
        given.emplace("REPORTEDEMPLOYEE", Value::integer(42));
        given.emplace("IPMTEMPLATE", Value::integer(kind));
        std::vector<wire::Param> params;
        // Held in a named local because the loop walks a list that belongs to the registry, which
        // has to stay alive until the loop ends.
        const server::ProviderRegistry providers = server::ipmProviders();
        // Walking the provider's own declaration sends each declared parameter in its declared
        // order, with a null of the declared type where nothing was given. A name in the map that
        // the provider does not declare is not sent at all.
        for (const server::ProviderParam& param : providers.at("D0058_IPMAddTemplateRecord").params) {
            const auto found = given.find(param.name.toStdString());
            params.push_back({param.name.toStdString(), found != given.end() ? found->second : Value::null(param.type)});
        }
        return params;
    }
};

// The order is that of the cells in the expected rows of the chart tests, so a change here means
// changing those rows too. In LIGHT, 0 is green, 1 yellow, 2 red and null means the pest has no
// levels.
const std::vector<std::string> kWeekColumns{"WEEKSTART", "IPMTYPE", "CARDS", "TOTAL", "CARDDAYS", "PERCARDDAY", "LIGHT"};

TEST_P(IpmPressure, WeeksShowTheCountPerCardDayAndAWeekWithoutACardAsAGap) {
    // A week's rate is its total over its pooled card-days, not the mean of the single rates. The
    // last week has 17 + 56 + 14 = 87 in 17 + 14 + 7 = 38 days, so 2.28947, where the mean of 1, 4
    // and 2 would be 2.33. The week without a card still has a row, but with nulls, so it cannot
    // pass for a week with a count of zero.
    const std::vector<std::vector<std::string>> expected{
        // A card hung 34 days back and read 27 back: 14 in 7 days, on the yellow edge.
        {isoDay(27), "1", "1", "14", "7", "2", "1"},
        // 201/1 read again (28 in the 7 days since), 201/2 not known (7 assumed), 201/3 and 202/2.
        {isoDay(20), "1", "4", "97", "28", "3.46429", "1"},
        {isoDay(13), "1", "0", "null", "null", "null", "null"},
        // 17 days since 201/1's last reading, 14 at 201/3, 202/1 hung 10 days back but read 3: 7.
        {isoDay(6), "1", "3", "87", "38", "2.28947", "1"},
    };
    EXPECT_EQ(cells(chart(kThrips, 0, 0), kWeekColumns), expected);

    const wire::Rows rows = chart(kThrips, 0, 0);
    // Has to stop the test here, because the next check takes the first row without asking whether
    // there is one.
    ASSERT_EQ(rows.rowCount(), 4u);
    EXPECT_EQ(cells(rows, {"TYPENAME", "YELLOW", "RED"})[0], (std::vector<std::string>{"Thrips", "2", "4"}));
}

TEST_P(IpmPressure, ABayTrendAndEveryPestKeepTheExposureOfThePlace) {
    // The 17 days of the last reading reach back across the empty week to the reading 20 days
    // back, yet they are all booked in the week in which the card was read.
    const std::vector<std::vector<std::string>> bay{
        {isoDay(27), "1", "1", "14", "7", "2", "1"},
        {isoDay(20), "1", "1", "28", "7", "4", "2"},  // the red edge
        {isoDay(13), "1", "0", "null", "null", "null", "null"},
        {isoDay(6), "1", "1", "17", "17", "1", "0"},
    };
    EXPECT_EQ(cells(chart(kThrips, 201, 1), kWeekColumns), bay);

    // Every pest: the Whitefly count shares the card, so its 17 days.
    const std::vector<std::vector<std::string>> pests = cells(chart(0, 201, 1, 6), kWeekColumns);
    // Exposure belongs to the place and not to the pest. The Whitefly count is the first at 201/1,
    // but the card there was last read 17 days earlier, so it gives 5 / 17 = 0.294118 rather than
    // 5 over an assumed seven days.
    const std::vector<std::vector<std::string>> expected{
        {isoDay(6), "1", "1", "17", "17", "1", "0"},
        {isoDay(6), "2", "1", "5", "17", "0.294118", "null"},  // no levels for Whitefly
    };
    EXPECT_EQ(pests, expected);
}

TEST_P(IpmPressure, HeatMapLaysOutPathsByBaysWithTheCropsOwnLevels) {
    // Any day of a week selects that week: the day 3 days back falls in the one that starts 6 days
    // back, as WEEKSTART confirms below.
    const wire::Rows rows = IpmSession(plant(), "scout")
                                .rows("D0052_IPMHeatMap", {{"GREENHOUSE", Value::integer(2)},
                                                           {"IPMTYPE", Value::integer(kThrips)},
                                                           {"WEEKDAY", Value::date(isoDay(3))}});
    // Places without a reading in the week still get a cell, with no cards and a null rate. At
    // 202/1 the rate is 14 / 7 = 2, which is only yellow by the general levels but reaches the red
    // level of variety 7.
    const std::vector<std::vector<std::string>> expected{
        {"201", "1", "1", "1", "0"},     {"201", "2", "0", "null", "null"}, {"201", "3", "1", "4", "2"},
        {"202", "1", "1", "2", "2"},  // red for the cherry crop
        {"202", "2", "0", "null", "null"}, {"202", "3", "0", "null", "null"},
    };
    EXPECT_EQ(cells(rows, {"PATH", "BAY", "CARDS", "PERCARDDAY", "LIGHT"}), expected);
    EXPECT_EQ(cells(rows, {"WEEKSTART", "PATHNAME", "BAYNAME"})[0],
              (std::vector<std::string>{isoDay(6), "201", "Bay 1"}));

    // No seeded week contains this day, and the answer is then 404 instead of an empty grid.
    const Answer outside = IpmSession(plant(), "scout")
                               .open("D0052_IPMHeatMap", {{"GREENHOUSE", Value::integer(2)},
                                                          {"IPMTYPE", Value::integer(kThrips)},
                                                          {"WEEKDAY", Value::date("1999-01-01")}});
    EXPECT_EQ(outside.status, 404) << outside.body;
}

TEST_P(IpmPressure, LightsTakeTheLastReadingAtEachPlace) {
    const wire::Rows rows = IpmSession(plant(), "scout")
                                .rows("D0053_IPMPlaceLights",
                                      {{"GREENHOUSE", Value::integer(2)}, {"SINCE1", Value::date(isoDay(27))}});
    // There is one row for each place and pest, so 201/1 appears twice. A light follows the count
    // alone: 4200009 is resolved but stays red with 35 / 7 = 5. The reading at 201/2 is 20 days
    // old and still counts, as no later one replaced it.
    const std::vector<std::vector<std::string>> expected{
        {"201", "1", "1", "4200003", "17", "17", "1", "0"},
        {"201", "1", "2", "4200004", "5", "17", "0.294118", "null"},
        {"201", "2", "1", "4200005", "7", "7", "1", "0"},
        {"201", "3", "1", "4200007", "56", "14", "4", "2"},
        {"202", "1", "1", "4200008", "14", "7", "2", "2"},
        {"202", "2", "1", "4200009", "35", "7", "5", "2"},
    };
    EXPECT_EQ(cells(rows, {"PATH", "BAY", "IPMTYPE", "IPMID", "COUNT", "DAYS", "PERCARDDAY", "LIGHT"}), expected);

    const wire::Rows houses =
        IpmSession(plant(), "scout").rows("D0054_IPMGreenhouseLights", {{"SINCE1", Value::date(isoDay(27))}});
    // House 2 has green at 201/1 and 201/2 and red at 201/3, 202/1 and 202/2. The Whitefly reading
    // has no light and is in none of the counts. The light of a house is the worst one in it.
    // House 4 is missing because its latest reading is 46 days old and the span starts 27 days
    // back.
    const std::vector<std::vector<std::string>> summary{{"2", "Greenhouse 2", "2", "0", "3", "2"},
                                                        {"3", "Greenhouse 3", "1", "0", "1", "2"}};
    EXPECT_EQ(cells(houses, {"GREENHOUSE", "GREENHOUSENAME", "GREEN", "YELLOW", "RED", "LIGHT"}), summary);
}

// A plain test without a server, checking the rule on its own at the values just below and exactly
// on each level.
TEST(IpmLight, ALevelReachedCountsAsCrossed) {
    const server::ipm::Threshold levels{2.0, 4.0};
    using server::ipm::Light;
    const std::vector<std::pair<double, Light>> cases{
        {0.0, Light::Green}, {1.999, Light::Green}, {2.0, Light::Yellow}, {3.999, Light::Yellow},
        {4.0, Light::Red},   {40.0, Light::Red}};
    for (const auto& [perCardDay, light] : cases)
        EXPECT_EQ(server::ipm::lightOf(perCardDay, levels), light) << perCardDay;
}

TEST_P(IpmPressure, ToDoListHoldsOpenItemsHoweverOldAndTheReadingsThatCrossedRed) {
    const wire::Rows rows = IpmSession(plant(), "scout").rows("D0055_IPMOpenItems");
    // Keyed by id because titles do not name the bay: 201/1 and 201/3 have the same title and only
    // the id and the age tell them apart.
    std::map<std::string, std::vector<std::string>> byId;
    for (const std::vector<std::string>& row : cells(rows, {"IPMID", "RECORDKIND", "TITLE", "AGEDAYS", "LIGHT"}))
        byId[row[0]] = row;
    // Crossings: 201/1 from yellow, 201/3 from just under, 202/1 at once (the crop's levels).
    EXPECT_EQ(byId["4200002"], (std::vector<std::string>{"4200002", "2", "Thrips over red at GH2 / 201", "20", "2"}));
    EXPECT_EQ(byId["4200007"], (std::vector<std::string>{"4200007", "2", "Thrips over red at GH2 / 201", "3", "2"}));
    EXPECT_EQ(byId["4200008"], (std::vector<std::string>{"4200008", "2", "Thrips over red at GH2 / 202", "3", "2"}));
    EXPECT_EQ(byId["4200020"], (std::vector<std::string>{"4200020", "1", "Whitefly at GH3 / 301", "90", "null"}));
    // A place that crossed again raises one item, its latest crossing; once that is resolved, none.
    EXPECT_EQ(byId["4200014"], (std::vector<std::string>{"4200014", "2", "Thrips over red at 4 / 401", "46", "2"}));
    // Looked up with count, as the index operator would add the very entry being denied. 4200001
    // only reached yellow and 4200003 is green again; 4200009, 4200017 and 4200021 are resolved;
    // 4200012 gave way to the later crossing 4200014. 4200015 was never resolved itself, but the
    // later crossing at its place was, and that settles both.
    for (const char* gone : {"4200001", "4200003", "4200009", "4200021", "4200012", "4200015", "4200017"})
        EXPECT_EQ(byId.count(gone), 0u) << gone;
    int many = 0;
    // The seventy issues share one time stamp, so only their ids tell them apart. An id lost where
    // one batch of the list ends and the next begins makes the sum fall short.
    for (int n = 0; n < 70; ++n) many += int(byId.count(std::to_string(4200400 + n)));
    EXPECT_EQ(many, 70);
    // Newest first.
    for (std::size_t r = 1; r < rows.rowCount(); ++r)
        EXPECT_GE(rows.text(r - 1, 2), rows.text(r, 2));
}

TEST_P(IpmPressure, ResolvingAnItemStoresWhoAndWhenAndTakesItOffTheList) {
    IpmSession scout(plant(), "scout");
    // Opens the list anew on each call, so it shows the state after the latest write.
    const auto listed = [&] {
        const wire::Rows rows = scout.rows("D0055_IPMOpenItems");
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            if (rows.integer(r, 0) == 4200011) return true;
        return false;
    };
    ASSERT_TRUE(listed());
    IpmSession visitor(plant(), "visitor");
    // Four refusals, each for its own reason: a user without the module, a name other than the
    // session's own, a text of blanks only, and an unknown id. None may leave a trace, or the
    // proper attempt that follows would be answered 409 instead of 200.
    EXPECT_EQ(resolve(visitor, 4200011, "not mine", "VISITOR").status, 403);
    EXPECT_EQ(resolve(scout, 4200011, "someone else", "VISITOR").status, 403);
    EXPECT_EQ(resolve(scout, 4200011, "   ").status, 400);
    EXPECT_EQ(resolve(scout, 4299999, "no such").status, 404);

    // The blanks at both ends are there to be trimmed; the record and the audit row are both
    // expected without them.
    const Answer done = resolve(scout, 4200011, "  Released predatory mites  ");
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_FALSE(listed());
    // A second resolution is a conflict and must not overwrite the first, which the stored text
    // read next confirms.
    EXPECT_EQ(resolve(scout, 4200011, "again").status, 409);
    EXPECT_EQ(plant().row("SELECT resolution FROM ipm_record WHERE ipmid = 4200011"),
              QVariantList{"Released predatory mites"});
    const QVariantList audit = plant().row("SELECT resolution, resolver, resolved FROM ipm_resolution WHERE ipmid = 4200011");
    ASSERT_EQ(audit.size(), 3);
    EXPECT_EQ(audit[0], "Released predatory mites");
    EXPECT_EQ(audit[1], "SCOUT");
    EXPECT_LE(std::abs(audit[2].toDateTime().secsTo(QDateTime::currentDateTime())), 60);

    // History keeps it, with who resolved it.
    const wire::Rows history = scout.rows("D0057_IPMRecordHistory",
                                          {{"GREENHOUSE", Value::integer(3)}, {"SINCE1", Value::date(isoDay(5))}});
    const std::vector<std::vector<std::string>> resolved = cells(history, {"IPMID", "RECORDKIND", "RESOLUTION", "RESOLVER"});
    // Searches for the whole row, since house 3 has other records within these days and their
    // order is not the point here.
    EXPECT_NE(std::find(resolved.begin(), resolved.end(),
                        std::vector<std::string>{"4200011", "2", "Released predatory mites", "SCOUT"}),
              resolved.end());
}

// The audit row goes in first: a record update that fails must take it back,
// or the item can never be resolved again.
TEST_P(IpmPressure, AResolutionWhoseRecordCannotBeUpdatedLeavesNoAuditRow) {
    const bool sqlite = GetParam() == Engine::Sqlite;
    // SQLite takes the trigger's body inline, while PostgreSQL needs a function first and the
    // trigger in a second statement. The condition on the id lets updates of other records
    // through.
    plant().exec(sqlite ? "CREATE TRIGGER refuse_resolution BEFORE UPDATE ON ipm_record WHEN NEW.ipmid = 4200030 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                        : "CREATE FUNCTION refuse_resolution() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                          "END $$ LANGUAGE plpgsql");
    if (!sqlite)
        plant().exec("CREATE TRIGGER refuse_resolution BEFORE UPDATE ON ipm_record FOR EACH ROW "
                     "WHEN (NEW.ipmid = 4200030) EXECUTE FUNCTION refuse_resolution()");
    plant().exec("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, data2, comments, modified, "
                 "modifier) VALUES (4200030, 'ISS', ?, 2, 8, 0, 'Torn screen', ?, 'SCOUT')",
                 {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    IpmSession scout(plant(), "scout");
    // Runs once without a write key and once with one, so that both ways of writing have to undo
    // the audit row. An audit row left behind by the first round would already show in its count.
    for (const char* key : {"", "k-resolve-refused"}) {
        scout.client().setWriteKey(key);
        EXPECT_EQ(resolve(scout, 4200030, "Mended").status, 500) << key;
        EXPECT_EQ(plant().count("SELECT COUNT(*) FROM ipm_resolution WHERE ipmid = 4200030"), 0) << key;
    }
    plant().exec(sqlite ? "DROP TRIGGER refuse_resolution" : "DROP TRIGGER refuse_resolution ON ipm_record");
    // The last attempt goes without a key, so it stands as a new write and not as a repeat of the
    // refused one.
    scout.client().setWriteKey({});
    EXPECT_EQ(resolve(scout, 4200030, "Mended").status, 200);
    // The join yields a row only if the record and its audit row both exist, so one text checks
    // both. value(0) gives an empty value when there is no row, which fails the comparison instead
    // of reading past the end.
    const QVariantList stored = plant().row(
        "SELECT r.resolution || ' / ' || s.resolution FROM ipm_record r JOIN ipm_resolution s ON s.ipmid = r.ipmid "
        "WHERE r.ipmid = 4200030");
    EXPECT_EQ(stored.value(0).toString().toStdString(), "Mended / Mended");
}

// A tablet that kept its writes while the server was away sends them later
// with the age of the press: what the server stamps takes the press's time.
TEST_P(IpmPressure, KeptWritesOfTemplatesPlacesAndResolutionsCarryTheTimeTheyWerePressed) {
    IpmSession scout(plant(), "scout");
    // The age is in milliseconds: 10800000 is 3 hours, the 3 * 3600 seconds expected of each stamp
    // below.
    scout.client().setPressedAge("10800000");
    // Each write gets a key of its own, so the server can tell the three kept writes apart.
    const auto sent = [&](const char* key, const std::string& provider, const std::vector<wire::Param>& params) {
        scout.client().setWriteKey(key);
        const Answer answer = scout.execute(provider, params);
        EXPECT_EQ(answer.status, 200) << provider << ": " << answer.body;
    };
    sent("k-kept-record", "D0058_IPMAddTemplateRecord",
         templateRecord(4200301, 5, {{"GREENHOUSE", Value::integer(7)}, {"DATA15", Value::string("Fixed a vent")}}));
    sent("k-kept-place", "D0059_IPMAddRecordPlace",
         {{"IPM_ID", Value::integer(4200301)}, {"GREENHOUSE", Value::integer(7)}, {"PATH", Value::null(wire::Type::Integer)},
          {"BAY", Value::null(wire::Type::Integer)}, {"MODIFIER", Value::string("SCOUT")}});
    scout.client().setWriteKey("k-kept-resolution");
    EXPECT_EQ(resolve(scout, 4200301, "Vent closes again").status, 200);
    // Covers each table the three writes touch. The stamps may be up to a minute off, which leaves
    // room for the time the requests take.
    for (const char* stamp : {"SELECT ipmstamp FROM ipm_record WHERE ipmid = 4200301",
                              "SELECT modified FROM ipm_record WHERE ipmid = 4200301",
                              "SELECT modified FROM ipm_record_place WHERE ipm_id = 4200301",
                              "SELECT resolved FROM ipm_resolution WHERE ipmid = 4200301"}) {
        const QVariantList stored = plant().row(stamp);
        ASSERT_EQ(stored.size(), 1) << stamp;
        EXPECT_NEAR(double(stored[0].toDateTime().secsTo(QDateTime::currentDateTime())), 3 * 3600.0, 60.0) << stamp;
    }
}

TEST_P(IpmPressure, EveryTemplateStoresItsRecordWithItsKind) {
    IpmSession scout(plant(), "scout");
    struct Case {
        int ipmid;
        int kind;
        std::map<std::string, Value> fields;
        const char* column;  // a column of ipm_record that holds the template's own field
        QVariant stored;
    };
    const std::vector<Case> cases{
        {4200101, 3, {{"IPMTYPE", Value::integer(kThrips)}, {"DATA1", Value::integer(6)}, {"DATA2", Value::integer(5)},
                      {"DATA3", Value::integer(100)}}, "data3", 100},
        {4200102, 4, {{"IPMTYPE", Value::integer(kWhitefly)}, {"COMMENTS", Value::string("Patch in the east corner", wire::Type::WideString)}},
         "comments", "Patch in the east corner"},
        {4200103, 5, {{"DATA15", Value::string("Replaced torn screen")}}, "data15", "Replaced torn screen"},
        {4200104, 6, {{"DATA15", Value::string("Predator mix")}, {"DATA5", Value::real(2.5)}}, "data5", 2.5},
    };
    // Taken by copy because the house is added to the fields, and the list of cases is constant.
    for (Case c : cases) {
        c.fields.emplace("GREENHOUSE", Value::integer(9));
        const Answer stored = scout.execute("D0058_IPMAddTemplateRecord", templateRecord(c.ipmid, c.kind, c.fields));
        ASSERT_EQ(stored.status, 200) << c.kind << " " << stored.body;
        // A column name cannot be bound as a value, so it is put into the statement; it comes from
        // the fixed cases above. The id is bound as usual.
        EXPECT_EQ(plant().row(QStringLiteral("SELECT ipmtemplate, %1 FROM ipm_record WHERE ipmid = ?").arg(c.column),
                              {c.ipmid}),
                  (QVariantList{c.kind, c.stored}))
            << c.kind;
    }
    const wire::Rows history = scout.rows("D0057_IPMRecordHistory",
                                          {{"GREENHOUSE", Value::integer(9)}, {"SINCE1", Value::date(isoDay(0))}});
    // Latest first, so the reverse of the order in which the cases were stored.
    const std::vector<std::vector<std::string>> kinds{
        {"4200104", "6"}, {"4200103", "5"}, {"4200102", "4"}, {"4200101", "3"}};
    EXPECT_EQ(cells(history, {"IPMID", "RECORDKIND"}), kinds);
    // Scouting, mapping and maintenance stay on the To-Do list until resolved; an application does not.
    std::set<std::string> open;
    for (const auto& row : cells(scout.rows("D0055_IPMOpenItems"), {"IPMID"})) open.insert(row[0]);
    for (const char* id : {"4200101", "4200102", "4200103"}) EXPECT_EQ(open.count(id), 1u) << id;
    EXPECT_EQ(open.count("4200104"), 0u);

    // Zero and 7 lie outside the kinds 3 to 6 stored above. The next check has a valid kind but an
    // id beginning with 43, where scout's employee number and the other ids here begin with 42,
    // and is refused with 403.
    for (const int wrong : {0, 7})
        EXPECT_EQ(scout.execute("D0058_IPMAddTemplateRecord", templateRecord(4200105, wrong, {})).status, 400) << wrong;
    EXPECT_EQ(scout.execute("D0058_IPMAddTemplateRecord", templateRecord(4300001, 3, {})).status, 403);
}

TEST_P(IpmPressure, ATreatmentIsJudgedByTheCountsAtItsPlacesBeforeAndAfter) {
    IpmSession scout(plant(), "scout");
    // Sprayed on path 201 (every bay) ten days back, against Thrips; the place sent twice is stored once.
    const auto place = [&](const Value& greenhouse) {
        return scout
            .execute("D0059_IPMAddRecordPlace", {{"IPM_ID", Value::integer(4200201)},
                                                 {"GREENHOUSE", greenhouse},
                                                 {"PATH", Value::integer(201)},
                                                 {"BAY", Value::null(wire::Type::Integer)},
                                                 {"MODIFIER", Value::string("SCOUT")}})
            .status;
    };
    // The places are sent before the record they belong to, and that is accepted. The repeat also
    // succeeds without adding a second place, which shows as "1" under PLACES at the end. A place
    // without a house is refused.
    ASSERT_EQ(place(Value::integer(2)), 200);
    EXPECT_EQ(place(Value::integer(2)), 200);
    EXPECT_EQ(place(Value::null(wire::Type::Integer)), 400);
    // The record itself names path 202 while its place names 201. The counts expected below are
    // all from 201, so the stored places decide what a treatment is judged by. DATA13 holds the
    // day of application, 10 days back.
    const Answer stored = scout.execute(
        "D0058_IPMAddTemplateRecord",
        templateRecord(4200201, 6, {{"GREENHOUSE", Value::integer(2)}, {"PATH", Value::integer(202)},
                                    {"IPMTYPE", Value::integer(kThrips)}, {"DATA15", Value::string("Spinosad")},
                                    {"DATA5", Value::real(0.4)}, {"DATAUNITS5", Value::integer(3)},
                                    {"DATA16", Value::string("Spray")}, {"DATA13", Value::date(isoDay(10))}}));
    ASSERT_EQ(stored.status, 200) << stored.body;

    const auto effect = [&](int weeks) {
        return scout.open("D0061_IPMTreatmentEffect", {{"IPMID", Value::integer(4200201)}, {"WEEKS", Value::integer(weeks)}});
    };
    const std::vector<std::string> columns{"IPMTYPE", "TARGET", "BEFORECARDS", "BEFORE", "AFTERCARDS", "AFTER"};
    // One week: 201/3 read on day 17 back (27 in 7 days) before; 201/1 (17 in 17) and 201/3 (56 in 14) after.
    const std::vector<std::vector<std::string>> oneWeek{{"1", "1", "1", "3.85714", "2", "2.35484"},
                                                        {"2", "0", "0", "null", "1", "0.294118"}};
    // The windows include their outer days: one week around day 10 reaches exactly to the readings
    // 17 and 3 days back. After the treatment the counts are pooled, (17 + 56) / (17 + 14) =
    // 2.35484. Whitefly is listed too, with TARGET 0, since the treatment was against Thrips.
    EXPECT_EQ(cells(wire::Rows::decode(effect(1).body), columns), oneWeek);
    // Two weeks reach back to the readings of day 20 at 201/1 and 201/2; path 202 stays out.
    const std::vector<std::vector<std::string>> twoWeeks{{"1", "1", "3", "2.95238", "2", "2.35484"},
                                                         {"2", "0", "0", "null", "1", "0.294118"}};
    // Two weeks reach 24 days back, which adds the readings of day 20 but not the one of day 27:
    // (28 + 7 + 27) / (7 + 7 + 7) = 2.95238. The side after is unchanged, as there are no later
    // readings.
    EXPECT_EQ(cells(wire::Rows::decode(effect(2).body), columns), twoWeeks);
    EXPECT_EQ(effect(0).status, 400);
    EXPECT_EQ(effect(9).status, 400);
    // This id exists but is a card count and not a treatment, and is answered like an unknown one.
    EXPECT_EQ(scout.open("D0061_IPMTreatmentEffect", {{"IPMID", Value::integer(4200001)}, {"WEEKS", Value::integer(2)}})
                  .status,
              404);

    const wire::Rows marks = scout.rows("D0060_IPMTreatments", {{"GREENHOUSE", Value::integer(2)},
                                                                {"SINCE1", Value::date(isoDay(27))},
                                                                {"UNTIL1", Value::date(isoDay(0))}});
    const std::vector<std::vector<std::string>> expected{
        {"4200201", isoDay(10), "Thrips", "Spinosad", "0.4", "ml/l", "Spray", "1"}};
    EXPECT_EQ(cells(marks, {"IPMID", "APPLIED", "TYPENAME", "PRODUCT", "RATE", "RATEUNIT", "METHOD", "PLACES"}), expected);
}

TEST_P(IpmPressure, OnlyUsersOfTheModuleReadTheCountsAndSpansAreBounded) {
    IpmSession visitor(plant(), "visitor");
    EXPECT_EQ(visitor.open("D0051_IPMThresholds").status, 403);
    EXPECT_EQ(visitor.open("D0055_IPMOpenItems").status, 403);
    IpmSession scout(plant(), "scout");
    const auto span = [&](const std::string& since, const std::string& until) {
        return scout.open("D0050_IPMCardDayWeeks", {{"GREENHOUSE", Value::integer(2)}, {"IPMTYPE", Value::integer(1)},
                                                    {"PATH", Value::integer(0)}, {"BAY", Value::integer(0)},
                                                    {"SINCE1", Value::date(since)}, {"UNTIL1", Value::date(until)}});
    };
    // A span that ends before it starts is refused, and so is one of several years; 30 days pass.
    EXPECT_EQ(span(isoDay(0), isoDay(10)).status, 400);
    EXPECT_EQ(span("2020-01-01", isoDay(0)).status, 400);
    EXPECT_EQ(span(isoDay(30), isoDay(0)).status, 200);

    const wire::Rows levels = scout.rows("D0051_IPMThresholds");
    const std::vector<std::vector<std::string>> expected{{"1", "Thrips", "0", "null", "2", "4"},
                                                         {"1", "Thrips", "7", "Cherry tomato", "1", "2"}};
    EXPECT_EQ(cells(levels, {"IPMTYPE", "TYPENAME", "VARIETY", "VARIETYNAME", "YELLOW", "RED"}), expected);
}

// The TEST_P cases run only through this instantiation, once for each engine. The plain IpmLight
// test needs no engine and runs once.
IPM_ENGINES(IpmPressure);

}  // namespace
}  // namespace server_test
