/*
 * Turns card readings into traffic lights per week, per path and bay, per place and per
 * greenhouse. Apart from the plain list of thresholds, the providers here have no SQL of their
 * own: a rows callback reads the parameters by position, loads readings for a span of days, groups
 * them in ordered maps and writes the rows cell by cell. The light comes from the count per card
 * day held against the threshold of the pest. Days are Julian day numbers throughout, so spans and
 * comparisons are integer arithmetic. Cells must be written in the order the columns are declared,
 * and parameters read in the order they are declared.
 */
#include "ipm_parts.h"
#include "row_cells.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

namespace server::ipm {
namespace {

using wire::Type;

// The longest span of a chart: two years of weeks.
constexpr int kLongestSpanDays = 800;

// Zero stands for no day here, so a null value and a text for which julianDay answers 0 end in the
// same 400, which names the parameter.
int dayParam(const wire::Value& value, const char* name) {
    const int day = value.isNull() ? 0 : julianDay(value.text());
    if (day == 0) throw RequestError(400, std::string("The parameter ") + name + " must be a day.");
    return day;
}

// Null becomes 0. As a pest, cardDayWeeksProvider takes 0 for all pests, whereas heatMapProvider
// compares it like any other code.
int integerParam(const wire::Value& value) { return value.isNull() ? 0 : int(value.integer()); }

// Start and end are Julian days and both belong to the week; year and number are the fiscal year
// and week number of the period.
struct Week {
    int start = 0;
    int end = 0;
    int year = 0;
    int number = 0;
};

// The week periods that share a day with from..to, in order.
std::vector<Week> weeksBetween(db::Connection& db, int from, int to) {
    // A period is taken when it ends on or after the first day and starts on or before the last.
    // With from and to on the same day that leaves the week holding it. TODAY is bound to the end
    // of the span, not to the current date. The order by start is needed by weekOf and by callers
    // that take the first and last week as the bounds.
    db::StatementLease query = db.statement(
        "SELECT " + columnDay(QStringLiteral("start_date")).toStdString() + ", " +
        columnDay(QStringLiteral("end_date")).toStdString() +
        ", fiscal_year, week_number FROM period "
        "WHERE category = 'WKS' AND end_date >= :FROMDAY AND start_date <= :TODAY ORDER BY start_date");
    const auto iso = [](int day) { return QDate::fromJulianDay(day).toString(Qt::ISODate).toStdString(); };
    query->run({wire::Value::date(iso(from)), wire::Value::date(iso(to))});
    std::vector<Week> weeks;
    while (query->next())
        weeks.push_back({julianDay(query->cell(0)), julianDay(query->cell(1)), cellInteger(query->cell(2)),
                         cellInteger(query->cell(3))});
    return weeks;
}

// The week holding the day; -1 when none does.
int weekOf(const std::vector<Week>& weeks, int day) {
    // Finds the first week starting after the day, so the one before it is the only candidate.
    // With weeks 100 to 106, 107 to 113 and 114 to 120, day 110 stops at the third and answers
    // index 1. The weeks must be sorted by start.
    const auto after = std::upper_bound(weeks.begin(), weeks.end(), day,
                                        [](int d, const Week& week) { return d < week.start; });
    // The day lies before the first week, or there are no weeks; stepping back from the beginning
    // would be undefined.
    if (after == weeks.begin()) return -1;
    const auto week = std::prev(after);
    // A day in a gap between two periods is past the candidate's end and belongs to no week.
    return day <= week->end ? int(week - weeks.begin()) : -1;
}

ProviderParam integer(const char* name) { return {QString::fromLatin1(name), Type::Integer}; }
ProviderParam day(const char* name) { return {QString::fromLatin1(name), Type::Date}; }

// The common start of the providers that compute their rows: it sets parameters, columns and
// module but no SQL, and the caller must still set the rows callback.
Provider workedOut(std::vector<ProviderParam> params, std::vector<wire::Column> columns) {
    Provider provider;
    provider.params = std::move(params);
    provider.columns = std::move(columns);
    provider.module = kIpmModule;
    return provider;
}

// The last reading of each pest at each place read since the day, in the
// order of house, path, bay, post and pest.
std::vector<Reading> lastReadings(db::Connection& db, int greenhouse, int since) {
    // Passes 0 for path and bay to cover the whole greenhouse, and ends the span today.
    const std::vector<Reading> readings =
        loadReadings(db, {greenhouse, 0, 0, since, int(QDate::currentDate().toJulianDay())});
    // Points into readings, which therefore must stay unchanged until the copies below are made.
    // The key order is also the order of the result.
    std::map<std::tuple<int, int, int, int, int>, const Reading*> last;
    // Relies on the readings coming in day order within a place: of days 10 and 17 the second
    // assignment wins. The test on the day keeps out anything older than asked for.
    for (const Reading& r : readings)  // by place, then day: the later one stays
        if (r.day >= since) last[{r.greenhouse, r.path, r.bay, r.post, r.type}] = &r;
    std::vector<Reading> found;
    found.reserve(last.size());
    for (const auto& [place, reading] : last) found.push_back(*reading);
    return found;
}

}  // namespace

// One row for each week period and pest, also where no card was read, so a missing week shows as
// nulls instead of vanishing from the series.
Provider cardDayWeeksProvider() {
    Provider weeks = workedOut({integer("GREENHOUSE"), integer("IPMTYPE"), integer("PATH"), integer("BAY"),
                                day("SINCE1"), day("UNTIL1")},
                               {{"WEEKSTART", Type::Date},
                                {"FISCALYEAR", Type::Integer},
                                {"WEEKNUMBER", Type::Integer},
                                {"IPMTYPE", Type::Integer},
                                {"TYPENAME", Type::String},
                                {"CARDS", Type::Integer},
                                {"TOTAL", Type::Integer},
                                {"CARDDAYS", Type::Float},
                                {"PERCARDDAY", Type::Float},
                                {"YELLOW", Type::Float},
                                {"RED", Type::Float},
                                {"LIGHT", Type::Integer}});
    weeks.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const int greenhouse = integerParam(values[0]), type = integerParam(values[1]);
        const int since = dayParam(values[4], "SINCE1"), until = dayParam(values[5], "UNTIL1");
        // Both days may be the same, and a difference of exactly 800 still passes; 801 is refused.
        if (until < since || until - since > kLongestSpanDays)
            throw RequestError(400, "UNTIL1 must follow SINCE1 by at most " + std::to_string(kLongestSpanDays) +
                                        " days.");
        const std::vector<Week> periods = weeksBetween(db, since, until);
        // Without week periods the answer is empty, not an error. The first and last period are
        // used right below, so this has to come first.
        if (periods.empty()) return;
        // Reads whole weeks, even when the span starts or ends inside one. With weeks 100 to 106
        // and 107 to 113, asking for 103 to 108 loads 100 to 113, so the outer weeks are not
        // understated.
        const std::vector<Reading> readings = loadReadings(
            db, {greenhouse, integerParam(values[2]), integerParam(values[3]), periods.front().start, periods.back().end});
        std::map<std::pair<int, int>, Pressure> pressure;  // (type, week)
        // A pest that was asked for is entered up front and gets its rows even without a reading.
        // With 0 only pests that were read appear, and if there are none, no rows are written.
        std::set<int> types;
        if (type != 0) types.insert(type);
        for (const Reading& r : readings) {
            const int week = weekOf(periods, r.day);
            if (week < 0 || (type != 0 && r.type != type)) continue;
            pressure[{r.type, week}].add(r);
            types.insert(r.type);
        }
        const Thresholds thresholds = Thresholds::load(db);
        // Passes -1 where no path names are needed; placeLightsProvider, which writes them, passes
        // its greenhouse.
        const SiteNames names = SiteNames::load(db, -1);
        for (std::size_t w = 0; w < periods.size(); ++w)
            for (const int t : types) {
                // Looked up with find so that empty weeks are not added to the map; they get a
                // default Pressure instead.
                const auto found = pressure.find({t, int(w)});
                const Pressure p = found == pressure.end() ? Pressure{} : found->second;
                // A week's cards may come from several varieties, so the threshold is looked up by
                // pest alone.
                const Threshold* levels = thresholds.of(t);
                out.beginRow();
                writeDay(out, periods[w].start);
                out.integer(periods[w].year);
                out.integer(periods[w].number);
                out.integer(t);
                out.text(names.type(t));
                out.integer(p.cards);
                // Null tells a week without cards from one whose cards counted nothing: the first
                // gives CARDS 0 and a null TOTAL, the second CARDS 3 and TOTAL 0. The card days
                // follow the same rule.
                if (p.cards) out.integer(p.total);
                else out.null();
                writeReal(out, p.cards ? std::optional(double(p.cardDays)) : std::nullopt);
                writeReal(out, p.perCardDay());
                writeLevels(out, levels);
                writeLight(out, lightFor(p.perCardDay(), levels));
                out.endRow();
            }
    };
    return weeks;
}

Provider thresholdsProvider() {
    Provider levels;
    // Names come from subselects, so a threshold whose pest or variety has no name keeps its row
    // with a null, and names stored twice do not double it.
    levels.sql = QStringLiteral(
        "SELECT t.ipmtype, (SELECT MIN(l.response) FROM shared_lookup l WHERE l.group_type = 182 "
        "AND l.lookup = t.ipmtype), t.variety, (SELECT MIN(v.long_name) FROM variety v WHERE v.variety = t.variety), "
        "t.yellow, t.red FROM ipm_threshold t ORDER BY t.ipmtype, t.variety");
    levels.columns = {{"IPMTYPE", Type::Integer}, {"TYPENAME", Type::String}, {"VARIETY", Type::Integer},
                      {"VARIETYNAME", Type::String}, {"YELLOW", Type::Float},  {"RED", Type::Float}};
    levels.module = kIpmModule;
    return levels;
}

// A full grid of paths and bays for the week holding WEEKDAY, for one pest.
Provider heatMapProvider() {
    Provider map = workedOut({integer("GREENHOUSE"), integer("IPMTYPE"), day("WEEKDAY")},
                             {{"WEEKSTART", Type::Date},
                              {"PATH", Type::Integer},
                              {"PATHNAME", Type::String},
                              {"BAY", Type::Integer},
                              {"BAYNAME", Type::String},
                              {"CARDS", Type::Integer},
                              {"TOTAL", Type::Integer},
                              {"CARDDAYS", Type::Float},
                              {"PERCARDDAY", Type::Float},
                              {"LIGHT", Type::Integer}});
    map.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const int greenhouse = integerParam(values[0]), type = integerParam(values[1]);
        const int day = dayParam(values[2], "WEEKDAY");
        const std::vector<Week> periods = weeksBetween(db, day, day);
        // Unlike the weekly chart, which answers no rows, a map needs exactly one week and refuses
        // a day outside all periods.
        if (periods.empty()) throw RequestError(404, "No week period holds the day WEEKDAY names.");
        // Should periods overlap on that day, the one that starts first is taken.
        const Week& week = periods.front();

        std::vector<std::pair<int, std::string>> paths, bays;
        // Appends key and name pairs in the order of the query. A name that is not text, such as
        // null, becomes an empty string, so the path or bay keeps its place in the grid.
        const auto named = [&db](const std::string& sql, std::vector<wire::Value> keys,
                                 std::vector<std::pair<int, std::string>>& into) {
            db::StatementLease query = db.statement(sql);
            query->run(std::move(keys));
            while (query->next())
                into.emplace_back(cellInteger(query->cell(0)), query->cell(1).kind == db::Cell::Kind::Text
                                                                   ? std::string(query->cell(1).bytes)
                                                                   : std::string());
        };
        // Paths are stored per fiscal year and week, so the map shows the layout of the week asked
        // for, not today's.
        named("SELECT path, name FROM path WHERE fiscal_year = :YEAR AND week_number = :WEEK "
              "AND greenhouse = :GREENHOUSE ORDER BY path",
              {wire::Value::integer(week.year), wire::Value::integer(week.number), wire::Value::integer(greenhouse)},
              paths);
        // Bays are not tied to a greenhouse or week here, so each path is paired with all of them.
        named("SELECT bay, long_name FROM bay ORDER BY bay", {}, bays);

        struct Cell {
            Pressure pressure;
            // Picks the threshold for the cell; it stays 0 in a cell without readings.
            int variety = 0;
        };
        std::map<std::pair<int, int>, Cell> cells;  // (path, bay)
        for (const Reading& r : loadReadings(db, {greenhouse, 0, 0, week.start, week.end})) {
            // The test on the start keeps earlier readings out of the week's sums.
            if (r.day < week.start || r.type != type) continue;
            Cell& cell = cells[{r.path, r.bay}];
            // The first reading in a cell decides its variety; later ones of another variety still
            // add to the pressure. This has to run before add, while the cell is still empty.
            if (cell.pressure.cards == 0) cell.variety = r.variety;
            cell.pressure.add(r);
        }
        const Thresholds thresholds = Thresholds::load(db);
        for (const auto& [path, pathName] : paths)
            for (const auto& [bay, bayName] : bays) {
                // Only listed paths and bays are written, so a reading at a place missing from
                // either list shows up in no row.
                const auto found = cells.find({path, bay});
                const Cell cell = found == cells.end() ? Cell{} : found->second;
                const Pressure& p = cell.pressure;
                out.beginRow();
                writeDay(out, week.start);
                out.integer(path);
                out.text(pathName);
                out.integer(bay);
                out.text(bayName);
                out.integer(p.cards);
                if (p.cards) out.integer(p.total);
                else out.null();
                writeReal(out, p.cards ? std::optional(double(p.cardDays)) : std::nullopt);
                writeReal(out, p.perCardDay());
                writeLight(out, lightFor(p.perCardDay(), thresholds.of(type, cell.variety)));
                out.endRow();
            }
    };
    return map;
}

// One row for each place and pest with its last reading since the day, so the light rests on that
// single reading and not on a sum over weeks.
Provider placeLightsProvider() {
    Provider lights = workedOut({integer("GREENHOUSE"), day("SINCE1")},
                                {{"GREENHOUSE", Type::Integer},
                                 {"GREENHOUSENAME", Type::String},
                                 {"PATH", Type::Integer},
                                 {"PATHNAME", Type::String},
                                 {"BAY", Type::Integer},
                                 {"POST", Type::Integer},
                                 {"IPMTYPE", Type::Integer},
                                 {"TYPENAME", Type::String},
                                 {"IPMID", Type::Integer},
                                 {"READDAY", Type::Date},
                                 {"COUNT", Type::Integer},
                                 {"DAYS", Type::Integer},
                                 {"PERCARDDAY", Type::Float},
                                 {"YELLOW", Type::Float},
                                 {"RED", Type::Float},
                                 {"LIGHT", Type::Integer}});
    lights.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const int greenhouse = integerParam(values[0]);
        // Places without a reading since the day are left out entirely.
        const std::vector<Reading> last = lastReadings(db, greenhouse, dayParam(values[1], "SINCE1"));
        const Thresholds thresholds = Thresholds::load(db);
        const SiteNames names = SiteNames::load(db, greenhouse);
        for (const Reading& r : last) {
            // A single reading has one variety, so the threshold can be that of the pest on this
            // variety.
            const Threshold* levels = thresholds.of(r.type, r.variety);
            out.beginRow();
            out.integer(r.greenhouse);
            out.text(names.house(r.greenhouse));
            out.integer(r.path);
            out.text(names.path(r.greenhouse, r.path));
            out.integer(r.bay);
            out.integer(r.post);
            out.integer(r.type);
            out.text(names.type(r.type));
            out.integer(r.ipmid);
            writeDay(out, r.day);
            out.integer(r.count);
            out.integer(r.days);
            writeReal(out, r.perCardDay());
            writeLevels(out, levels);
            writeLight(out, lightFor(r.perCardDay(), levels));
            out.endRow();
        }
    };
    return lights;
}

// Counts, for each greenhouse, how many places and pests stand at each light in their last
// reading.
Provider greenhouseLightsProvider() {
    Provider lights = workedOut({day("SINCE1")}, {{"GREENHOUSE", Type::Integer},
                                                  {"GREENHOUSENAME", Type::String},
                                                  {"GREEN", Type::Integer},
                                                  {"YELLOW", Type::Integer},
                                                  {"RED", Type::Integer},
                                                  {"LIGHT", Type::Integer}});
    lights.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const Thresholds thresholds = Thresholds::load(db);
        // Indexed by the value of the light: 0, 1 and 2 fill the GREEN, YELLOW and RED columns in
        // that order, so the enum, the columns and the choice of the worst light must agree.
        std::map<int, std::array<int, 3>> houses;
        // Greenhouse 0 asks for the readings of all houses at once.
        for (const Reading& r : lastReadings(db, 0, dayParam(values[0], "SINCE1"))) {
            // Creates the house's entry before the light is known. A house whose readings give no
            // light thus still gets a row, with three zeros and a null light.
            std::array<int, 3>& seen = houses[r.greenhouse];
            if (const std::optional<Light> light = lightFor(r.perCardDay(), thresholds.of(r.type, r.variety)))
                ++seen[std::size_t(*light)];
        }
        const SiteNames names = SiteNames::load(db, -1);
        for (const auto& [house, seen] : houses) {
            out.beginRow();
            out.integer(house);
            out.text(names.house(house));
            for (const int n : seen) out.integer(n);
            // The worst light seen decides, however few places have it: counts of 5, 1 and 0 give
            // 1. With all three at zero it is -1, written as null.
            const int worst = seen[2] ? 2 : seen[1] ? 1 : seen[0] ? 0 : -1;
            if (worst < 0) out.null();
            else out.integer(worst);
            out.endRow();
        }
    };
    return lights;
}

}  // namespace server::ipm
