/*
 * Loads pest counts read from sticky cards, works out how many days each card had hung when it was
 * read, and supplies the action levels and display names that go with the counts. Both loaders
 * build rows with readingOf and finish in setExposure; until that has run, a reading's days is 0
 * and perCardDay would divide by it. An unknown day and a null number both come out as 0, and the
 * name lookups fall back to the code written as text.
 */
#include "card_days.h"

#include "ipm_parts.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace server::ipm {
namespace {

// Gives -1 when the text is too short or a character is left over, so "12a" is refused rather than
// read as 12. from_chars accepts a leading minus, so a caller that wants no negatives must clamp.
int digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    if (from + count > text.size()) return -1;
    const auto [end, failed] = std::from_chars(text.data() + from, text.data() + from + count, value);
    return failed == std::errc() && end == text.data() + from + count ? value : -1;
}

// The pest type is not part of a place, so counts of two pests at one post share their exposure.
// std::tie holds references: the key must not outlive its reading.
auto placeKey(const Reading& r) { return std::tie(r.greenhouse, r.path, r.bay, r.post); }

bool samePlace(const Reading& a, const Reading& b) { return placeKey(a) == placeKey(b); }

}  // namespace

// Reads the first ten characters, so "2024-05-03T10:15" gives the same day as "2024-05-03". A day
// such as 2023-02-30 has the right shape but is turned down by QDate and gives 0.
int julianDay(std::string_view iso) {
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return 0;
    const QDate day(digits(iso, 0, 4), digits(iso, 5, 2), digits(iso, 8, 2));
    return day.isValid() ? int(day.toJulianDay()) : 0;
}

int julianDay(const db::Cell& cell) { return cell.kind == db::Cell::Kind::Text ? julianDay(cell.bytes) : 0; }

// Null gives 0, as does text that is negative or no whole number, so a caller that must tell null
// from 0 has to look at the kind first. A Real is cut toward zero: 2.9 becomes 2.
int cellInteger(const db::Cell& cell) {
    switch (cell.kind) {
    case db::Cell::Kind::Integer: return int(cell.integer);
    case db::Cell::Kind::Real: return int(cell.real);
    case db::Cell::Kind::Text: return std::max(0, digits(cell.bytes, 0, cell.bytes.size()));
    default: return 0;
    }
}

void setExposure(std::vector<Reading>& readings) {
    // The single pass below relies on each place's readings lying together in day order; ipmid
    // settles ties within a day.
    std::sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
        return std::tuple_cat(placeKey(a), std::tie(a.day, a.ipmid)) <
               std::tuple_cat(placeKey(b), std::tie(b.day, b.ipmid));
    });
    int previousDay = 0;  // the last reading day before the current one at this place
    int currentDay = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        Reading& r = readings[i];
        if (i == 0 || !samePlace(readings[i - 1], r)) {
            previousDay = 0;
            currentDay = 0;
        }
        // previousDay moves only when the day changes, so readings of one day share a start. Days
        // 100, 100 and 110 at one place, with no hanging day, give 7, 7 (both assumed) and 10.
        if (r.day != currentDay) {
            previousDay = currentDay;
            currentDay = r.day;
        }
        int from = 0;
        if (previousDay != 0 && r.day - previousDay <= kLongestExposure) from = previousDay;
        // A hanging day after the reading is ignored; otherwise the later start wins. Previous
        // reading 100, hung 104, read 110: 6 days.
        if (r.hungDay != 0 && r.hungDay <= r.day) from = std::max(from, r.hungDay);
        // A card hung and read on the same day would come to 0 days; the floor of 1 keeps
        // perCardDay from dividing by zero.
        r.days = from == 0 ? kAssumedDays : std::max(1, r.day - from);
    }
}

Light lightOf(double perCardDay, const Threshold& threshold) {
    if (perCardDay >= threshold.red) return Light::Red;
    if (perCardDay >= threshold.yellow) return Light::Yellow;
    return Light::Green;
}

Thresholds Thresholds::load(db::Connection& db) {
    Thresholds thresholds;
    db::StatementLease query = db.statement("SELECT ipmtype, variety, yellow, red FROM ipm_threshold");
    query->run({});
    // Keeps the fraction of a Real level, which cellInteger would cut from 0.5 to 0.
    const auto real = [](const db::Cell& cell) {
        return cell.kind == db::Cell::Kind::Real ? cell.real : double(cellInteger(cell));
    };
    // A null variety reads as 0, the key that `of` falls back to.
    while (query->next())
        thresholds.levels_[{cellInteger(query->cell(0)), cellInteger(query->cell(1))}] = {real(query->cell(2)),
                                                                                         real(query->cell(3))};
    return thresholds;
}

// Null when the pest has no level at all. The pointer leads into levels_, so it lasts only as long
// as this object.
const Threshold* Thresholds::of(int type, int variety) const {
    if (variety != 0)
        if (const auto own = levels_.find({type, variety}); own != levels_.end()) return &own->second;
    const auto every = levels_.find({type, 0});
    return every == levels_.end() ? nullptr : &every->second;
}

}  // namespace server::ipm

namespace server::ipm {
namespace {

std::string isoOf(int julian) { return QDate::fromJulianDay(julian).toString(Qt::ISODate).toStdString(); }

std::string textOf(const db::Cell& cell) {
    return cell.kind == db::Cell::Kind::Text ? std::string(cell.bytes) : std::string();
}

}  // namespace

namespace {

// The columns a reading is made of, then any the caller adds.
const char* const kReadingColumns =
    "SELECT r.ipmid, r.ipmstamp, r.data13, r.greenhouse, r.path, r.bay, r.post, r.ipmtype, r.data1, r.variety, "
    "CASE WHEN r.resolution IS NULL OR TRIM(r.resolution) = '' THEN 1 ELSE 0 END";

// Cell numbers follow the order of kReadingColumns; a column added by a caller starts at 11.
Reading readingOf(db::Statement& row) {
    Reading r;
    r.ipmid = cellInteger(row.cell(0));
    r.day = julianDay(row.cell(1));
    r.hungDay = julianDay(row.cell(2));
    r.greenhouse = cellInteger(row.cell(3));
    r.path = cellInteger(row.cell(4));
    r.bay = cellInteger(row.cell(5));
    r.post = cellInteger(row.cell(6));
    r.type = cellInteger(row.cell(7));
    r.count = cellInteger(row.cell(8));
    r.variety = cellInteger(row.cell(9));
    r.open = cellInteger(row.cell(10)) == 1;
    return r;
}

}  // namespace

// Starts 56 days before fromDay so that the first readings of the span find their predecessor. The
// upper bound is the day after toDay, exclusive, which takes in stamps at any hour of toDay.
std::vector<Reading> loadReadings(db::Connection& db, const ReadingSpan& span) {
    std::string sql = std::string(kReadingColumns) + " FROM ipm_record r WHERE " +
                      stickyCardCondition().toStdString() + " AND r.ipmstamp >= :FROMDAY AND r.ipmstamp < :AFTERDAY";
    std::vector<wire::Value> values{wire::Value::date(isoOf(span.fromDay - kLongestExposure)),
                                    wire::Value::date(isoOf(span.toDay + 1))};
    // Adds clause and value together, keeping the values in the order of their placeholders.
    const auto narrow = [&](const char* column, const char* name, int value) {
        if (value == 0) return;
        sql += std::string(" AND r.") + column + " = :" + name;
        values.push_back(wire::Value::integer(value));
    };
    narrow("greenhouse", "GREENHOUSE", span.greenhouse);
    narrow("path", "PATH", span.path);
    narrow("bay", "BAY", span.bay);
    db::StatementLease query = db.statement(sql);
    query->run(std::move(values));
    std::vector<Reading> readings;
    while (query->next()) readings.push_back(readingOf(*query));
    setExposure(readings);
    return readings;
}

// The follow-up branch has no day limit, so an open record stamped after toDay is listed too.
// openFollowUps is added to, not cleared.
std::vector<Reading> loadEveryReading(db::Connection& db, int toDay, std::vector<int>& openFollowUps) {
    const QString kind = recordKind();
    db::StatementLease query = db.statement(
        QStringLiteral("%1, %2 FROM ipm_record r WHERE (%3 AND r.ipmstamp < :AFTERDAY) OR (%2 IN (1, 3, 4, 5) AND "
                       "(r.resolution IS NULL OR TRIM(r.resolution) = ''))")
            .arg(QLatin1String(kReadingColumns), kind, stickyCardCondition())
            .toStdString());
    query->run({wire::Value::date(isoOf(toDay + 1))});
    std::vector<Reading> readings;
    while (query->next()) {
        // Cell 11 is the record kind; 2 is a sticky card, resolved or not, since exposure needs
        // those as well.
        if (cellInteger(query->cell(11)) == 2) readings.push_back(readingOf(*query));
        else openFollowUps.push_back(cellInteger(query->cell(0)));
    }
    setExposure(readings);
    return readings;
}

SiteNames SiteNames::load(db::Connection& db, int greenhouse) {
    SiteNames names;
    {
        db::StatementLease query = db.statement(
            "SELECT group_type, lookup, MIN(response) FROM shared_lookup WHERE group_type IN (182, 183) "
            "GROUP BY group_type, lookup");
        query->run({});
        while (query->next())
            (cellInteger(query->cell(0)) == 182 ? names.types : names.severities)[cellInteger(query->cell(1))] =
                textOf(query->cell(2));
    }
    {
        db::StatementLease query =
            db.statement("SELECT greenhouse, short_name, long_name, fiscal_year FROM greenhouse ORDER BY fiscal_year");
        query->run({});
        // Rows come in order of year, so the last write leaves each house with its latest names,
        // while housesOfYear keeps every year's.
        while (query->next()) {
            const int house = cellInteger(query->cell(0));
            names.houses[house] = {textOf(query->cell(1)), textOf(query->cell(2))};
            names.housesOfYear[{cellInteger(query->cell(3)), house}] = names.houses[house];
        }
    }
    if (greenhouse < 0) return names;
    std::string sql = "SELECT greenhouse, path, name FROM path";
    std::vector<wire::Value> values;
    if (greenhouse != 0) {
        sql += " WHERE greenhouse = :GREENHOUSE";
        values.push_back(wire::Value::integer(greenhouse));
    }
    // The same overwriting leaves each path with the name of its latest week.
    db::StatementLease query = db.statement(sql + " ORDER BY fiscal_year, week_number");
    query->run(std::move(values));
    while (query->next())
        names.paths[{cellInteger(query->cell(0)), cellInteger(query->cell(1))}] = textOf(query->cell(2));
    return names;
}

std::string SiteNames::type(int code) const {
    const auto found = types.find(code);
    return found == types.end() ? std::to_string(code) : found->second;
}

std::string SiteNames::house(int code, bool shortName) const {
    const auto found = houses.find(code);
    if (found == houses.end()) return std::to_string(code);
    return shortName ? found->second.first : found->second.second;
}

std::string SiteNames::path(int greenhouse, int code) const {
    const auto found = paths.find({greenhouse, code});
    return found == paths.end() ? std::to_string(code) : found->second;
}

}  // namespace server::ipm
