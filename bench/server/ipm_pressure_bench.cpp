// Pest pressure at site scale, end to end over loopback HTTP: a year of
// weekly sticky-card readings in 10 greenhouses (10 paths by 6 card bays,
// 3 pests a card), the heat map of one house and week, and the chart of one
// house and pest over the year and over twelve weeks.
#include "running_server.h"
#include "wire_client.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using wire::Value;

// With 6 bays and 3 pests this makes 53 x 10 x 10 x 6 x 3 = 95400 readings. 53 weeks, not 52, so
// that a span of 364 days back still ends inside the oldest one.
constexpr int kHouses = 10, kPathsPerHouse = 10, kWeeks = 53;
const int kCardBays[] = {1, 3, 5, 7, 9, 11};
// Each number serves both as the lookup entry and as the ipmtype of the readings, so the two stay
// in step.
const int kPests[] = {2, 3, 5};
constexpr int kScout = 1045;

// Fills the server's database with the site in one transaction, commits, and then logs the client
// in. The base rows come first, then week by week the period, its paths and the readings on them.
// Values are computed from the loop counters, so apart from the dates each run has the same data.
struct Rig {
    Rig() {
        QSqlDatabase& db = server.db();
        const QDate today = QDate::currentDate();
        const int year = today.year();
        // A commit per row would make the setup of some 100000 inserts very slow.
        if (!db.transaction()) throw std::runtime_error("no transaction");
        server.addUser(QStringLiteral("SCOUT"), "scout-bench");
        server_test::exec(db, "INSERT INTO employee (employee, first_name, last_name, login_account) "
                              "VALUES (1045, 'Scout', 'Bench', 'SCOUT')");
        server_test::exec(db, "INSERT INTO module_access (username, module, submodule) VALUES ('SCOUT', 217, 0)");
        for (const int pest : kPests)
            server_test::exec(db, "INSERT INTO shared_lookup (group_type, lookup, sort_order, response) "
                                  "VALUES (182, ?, 0, ?)",
                              {pest, QStringLiteral("Pest %1").arg(pest)});
        // The pest with the thresholds is number 3, the one that the heat map and the charts ask
        // for.
        server_test::exec(db, "INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                              "VALUES (3, 0, 2, 4, ?, 'SUPER')",
                          {QDateTime::currentDateTime()});
        for (int bay = 1; bay <= 12; ++bay)
            server_test::exec(db, "INSERT INTO bay (bay, long_name) VALUES (?, ?)", {bay, QStringLiteral("Bay %1").arg(bay)});
        server_test::exec(db, "INSERT INTO phase (phase, short_name, long_name) VALUES (1, 'GROW', 'Growing')");
        // The houses are entered for both years because the 53 weeks reach back into the previous
        // one.
        for (int house = 1; house <= kHouses; ++house)
            for (int y : {year - 1, year})
                server_test::exec(db, "INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) "
                                      "VALUES (?, ?, ?, ?)",
                                  {y, house, QStringLiteral("GH%1").arg(house), QStringLiteral("House %1").arg(house)});
        // Prepared once outside the loops, as the card insert alone runs 95400 times.
        QSqlQuery week(db), path(db), card(db);
        week.prepare("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) "
                     "VALUES ('WKS', ?, ?, ?, ?)");
        path.prepare("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) "
                     "VALUES (?, ?, ?, ?, ?, 1)");
        card.prepare("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, path, bay, post, data1, "
                     "comments, resolution, modified, modifier) VALUES (?, 'BENCH', ?, ?, ?, ?, ?, 1, ?, '', '', ?, "
                     "'SCOUT')");
        // Incremented before use, so the first reading is 104500001 and the last 104595400.
        int ipmid = kScout * 100000;
        for (int w = 0; w < kWeeks; ++w) {
            // The weeks are counted back from today and join without gaps: week 0 runs from 6 days
            // ago to today, week 1 from 13 to 7 days ago.
            const QDate end = today.addDays(-7 * w);
            // A running number from 100 down to 48, not a calendar week. It is unique under the
            // one fiscal year that all the periods carry, and it grows with the date.
            const int number = 100 - w;
            week.addBindValue(end.addDays(-6));
            week.addBindValue(end);
            week.addBindValue(year);
            week.addBindValue(number);
            if (!week.exec()) throw std::runtime_error("period");
            // The day before the week's end, so even the newest reading lies in the past.
            const QDateTime read(end.addDays(-1), QTime(7, 30));
            for (int house = 1; house <= kHouses; ++house)
                for (int p = 1; p <= kPathsPerHouse; ++p) {
                    // Unique across the site: house 5 path 3 is 503, and house 10 path 10 is 1010.
                    const int pathNumber = house * 100 + p;
                    // Values are bound by position, so this list must keep the column order of the
                    // prepared insert; the same holds for the card below.
                    for (const QVariant& value : QVariantList{year, number, pathNumber, QString::number(pathNumber), house})
                        path.addBindValue(value);
                    if (!path.exec()) throw std::runtime_error("path");
                    for (const int bay : kCardBays)
                        for (const int pest : kPests) {
                            // The count on the card spreads over 0 to 39 without a random
                            // generator. Week 2, bay 5, path 4 and pest 3 give 14 + 15 + 4 + 3 =
                            // 36; a week further back the sum is 43 and wraps to 3.
                            for (const QVariant& value : QVariantList{++ipmid, read, pest, house, pathNumber, bay,
                                                                      (w * 7 + bay * 3 + p + pest) % 40, read})
                                card.addBindValue(value);
                            if (!card.exec()) throw std::runtime_error("card");
                        }
                }
        }
        // Committed before the login, so that the user and its rows are visible to any other
        // connection.
        if (!db.commit()) throw std::runtime_error("commit");
        client.openSession();
        if (client.authenticate(server_test::kDatabase, "SCOUT", "scout-bench") != "Passed.")
            throw std::runtime_error("the scout's authentication failed");
        readings = ipmid - kScout * 100000;
    }

    server_test::RunningServer server;
    // Needs the port of the running server, so it must stay declared after it.
    server_test::WireClient client{server.port()};
    int readings = 0;
};

// Made before the first timing, and gone before the application object.
std::unique_ptr<Rig> theRig;
// Built on first use, so a run that only lists the benchmarks does not pay for the data.
Rig& rig() {
    if (!theRig) theRig = std::make_unique<Rig>();
    return *theRig;
}

std::string isoDay(int daysBack) {
    return QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate).toStdString();
}

// The common body of the benchmarks here: one provider, the same parameters in each iteration, and
// the answer's size beside the site's number of readings as counters.
void open(benchmark::State& state, const std::string& provider, const std::vector<wire::Param>& params) {
    std::size_t bytes = 0;
    // Builds the site before the loop; otherwise the first benchmark would count the setup in its
    // time.
    rig();
    for (auto _ : state) {
        const server_test::Answer answer = rig().client.provider(provider, "open", params);
        if (answer.status != 200) {
            state.SkipWithError((provider + ": " + answer.error()).c_str());
            // SkipWithError does not leave a range-based loop by itself. The return does, and it
            // also keeps counters off a failed run.
            return;
        }
        bytes = answer.body.size();
    }
    state.counters["answer_bytes"] = double(bytes);
    state.counters["site_readings"] = rig().readings;
}

void BM_IpmHeatMap(benchmark::State& state) {
    // Today lies in week 0, so the map asked for is that of the newest week.
    open(state, "D0052_IPMHeatMap", {{"GREENHOUSE", Value::integer(5)},
                                     {"IPMTYPE", Value::integer(3)},
                                     {"WEEKDAY", Value::date(isoDay(0))}});
}
BENCHMARK(BM_IpmHeatMap)->Unit(benchmark::kMillisecond);

// The two charts differ in their first day alone, so the gap between their times comes from the
// length of the span.
void chart(benchmark::State& state, int days) {
    open(state, "D0050_IPMCardDayWeeks", {{"GREENHOUSE", Value::integer(5)},
                                          {"IPMTYPE", Value::integer(3)},
                                          {"PATH", Value::integer(0)},
                                          {"BAY", Value::integer(0)},
                                          {"SINCE1", Value::date(isoDay(days))},
                                          {"UNTIL1", Value::date(isoDay(0))}});
}

// 364 days back is the last day of the oldest week, so the span touches all 53 weeks.
void BM_IpmChartYear(benchmark::State& state) { chart(state, 364); }
BENCHMARK(BM_IpmChartYear)->Unit(benchmark::kMillisecond);

// 83 days back and today make 84 days, exactly the 12 weeks from week 11 to week 0.
void BM_IpmChartTwelveWeeks(benchmark::State& state) { chart(state, 83); }
BENCHMARK(BM_IpmChartTwelveWeeks)->Unit(benchmark::kMillisecond);

// The To-Do list works out every reading's exposure of the whole site for
// the alerts, one per place and pest: the costliest of the pressure providers.
void BM_IpmOpenItems(benchmark::State& state) { open(state, "D0055_IPMOpenItems", {}); }
BENCHMARK(BM_IpmOpenItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The global would otherwise be destroyed after main has returned, when app no longer exists,
    // while the rig still holds a server and a Qt database connection.
    theRig.reset();
    benchmark::Shutdown();
    return 0;
}
