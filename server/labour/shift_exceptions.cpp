/*
 * Gathers the punches and worked intervals of a range into one record per worker and day, and
 * judges such a record against the shift and the site's bounds. workerDays first loads the visible
 * teams, the shifts, the active workers and the dated assignments, then walks the work rows once
 * and settles each row's day from them. exceptionsOf needs no database: it works from the record,
 * the rules and the time it is given, and counts on the sorted punches and shift bounds that
 * workerDays fills in last.
 */
#include "labour/shift_exceptions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace server::labour {
namespace {

using wire::Value;

constexpr int kQuarterHour = 900;
// This number and the next go into the SQL text below; worker_list_providers.cpp holds the same
// two, so both lists agree only while they are changed together.
constexpr int kExcludedWorkers = 204;
constexpr int kTeamVisibility = -5;

// Both are seconds of the day, and a finish equal to the start counts as overnight. For 22:00 to
// 06:00 the cutoff is 21600 + (79200 - 21600) / 2 = 50400, which is 14:00; it has a meaning only
// for an overnight shift.
struct Shift {
    int start = 0, finish = 0;
    bool overnight() const { return finish <= start; }
    // Punches of the next morning before this second belong to the shift's day.
    int morningCutoff() const { return finish + (start - finish) / 2; }
};

// A worker's dated assignments, oldest first.
using Dated = std::vector<std::pair<long long, long long>>;  // (Julian day, value)

// The last assignment that began on or before the day holds; before the first one there is none.
// The early break relies on the oldest-first order.
std::optional<long long> valueOn(const Dated& dated, long long julianDay) {
    std::optional<long long> value;
    for (const auto& [from, assigned] : dated) {
        if (from > julianDay) break;
        value = assigned;
    }
    return value;
}

// There is no lower date bound, because an assignment made long before the range still holds in
// it. Table and column go into the SQL text as they are, so pass only fixed names.
std::unordered_map<long long, Dated> assignments(db::Connection& db, const char* table, const char* column,
                                                 const QDate& to) {
    std::unordered_map<long long, Dated> all;
    db::StatementLease query = runSql(db,
                                      std::string("SELECT employee, start_date, ") + column + " FROM " + table +
                                          " WHERE start_date <= :TO ORDER BY employee, start_date",
                                      {dayValue(to)});
    while (query->next())
        all[query->cell(0).integer].emplace_back(dayOf(query->cell(1)).toJulianDay(), query->cell(2).integer);
    return all;
}

}  // namespace

const char* kindName(ExceptionKind kind) {
    switch (kind) {
    case ExceptionKind::Missed: return "MISSED";
    case ExceptionKind::Late: return "LATE";
    case ExceptionKind::Early: return "EARLY";
    case ExceptionKind::OffQuarter: return "OFFQUARTER";
    case ExceptionKind::Long: return "LONG";
    case ExceptionKind::Short: return "SHORT";
    }
    return "";
}

// Compares with kindName's own words, so both directions agree; a new kind must be added to this
// list too, or its name is not found.
std::optional<ExceptionKind> kindNamed(std::string_view name) {
    for (ExceptionKind kind : {ExceptionKind::Missed, ExceptionKind::Late, ExceptionKind::Early,
                               ExceptionKind::OffQuarter, ExceptionKind::Long, ExceptionKind::Short})
        if (name == kindName(kind)) return kind;
    return std::nullopt;
}

std::vector<ExceptionKind> exceptionsOf(const WorkerDay& day, const ExceptionRules& rules, WallSeconds now) {
    std::vector<ExceptionKind> found;
    // Without this, front() and back() below would read an empty vector.
    if (day.punches.empty()) return found;
    const WallSeconds start = wallSecondsOf(day.day, day.shiftStart);
    // A finish not after the start lies on the next day: 22:00 to 06:00 ends 30 hours after the
    // midnight that opens the day.
    const WallSeconds finish =
        wallSecondsOf(day.day, day.shiftFinish) + (day.shiftFinish <= day.shiftStart ? kDaySeconds : 0);
    const bool odd = day.punches.size() % 2 == 1;
    // An odd count leaves one punch without its partner, but it is only held missed once the wait
    // after the finish is over. The rules are in minutes, the stamps in seconds.
    if (odd && now > finish + rules.missedAfter * 60LL) found.push_back(ExceptionKind::Missed);
    // The grace itself is still in time: with 5 minutes and a start at 08:00, 08:05:00 passes and
    // 08:05:01 is late.
    if (day.punches.front() > start + rules.lateGrace * 60LL) found.push_back(ExceptionKind::Late);
    // Out before the finish is an early finish only once the shift is over: he may yet come back.
    if (!odd && day.punches.back() < finish - rules.earlyGrace * 60LL && now > finish)
        found.push_back(ExceptionKind::Early);
    if (day.offQuarter) found.push_back(ExceptionKind::OffQuarter);
    if (day.workedSeconds > rules.longestDay * 60) found.push_back(ExceptionKind::Long);
    // No worked time at all is not reported as short, and a day still running may yet grow.
    if (day.workedSeconds > 0 && day.workedSeconds < rules.shortestDay * 60 && now > finish)
        found.push_back(ExceptionKind::Short);
    return found;
}

std::vector<WorkerDay> workerDays(db::Connection& db, const QString& username, const QDate& from, const QDate& to,
                                  std::optional<long long> team) {
    std::unordered_set<long long> visible;
    {
        db::StatementLease teams = runSql(
            db, "SELECT submodule FROM module_access WHERE username = :USERNAME AND module = " +
                    std::to_string(kTeamVisibility),
            {Value::string(username.toStdString())});
        while (teams->next()) visible.insert(teams->cell(0).integer);
    }
    // A team the user may not see gives an empty result, the same as a team without punches.
    if (team && !visible.count(*team)) return {};
    std::unordered_map<long long, Shift> shifts;
    {
        db::StatementLease query = runSql(db, "SELECT shift, start_time, finish_time FROM shift", {});
        while (query->next())
            shifts[query->cell(0).integer] = {secondOfDay(query->cell(1)), secondOfDay(query->cell(2))};
    }
    std::unordered_set<long long> active;
    {
        db::StatementLease query = runSql(db,
                                          "SELECT w.employee FROM worker w WHERE w.status = 1 AND NOT EXISTS "
                                          "(SELECT 1 FROM shared_lookup x WHERE x.group_type = " +
                                              std::to_string(kExcludedWorkers) + " AND x.lookup = w.employee)",
                                          {});
        while (query->next()) active.insert(query->cell(0).integer);
    }
    const QDate after = to.addDays(1);  // the morning after the last day, for shifts over midnight
    const std::unordered_map<long long, Dated> teams = assignments(db, "team_assignment", "team", after);
    const std::unordered_map<long long, Dated> shiftsOf = assignments(db, "shift_assignment", "shift", after);

    const long long first = from.toJulianDay(), last = to.toJulianDay();
    struct Key {
        long long day, employee;
        bool operator<(const Key& other) const {
            return day != other.day ? day < other.day : employee < other.employee;
        }
    };
    // The key order, day and then worker, is the order of the result.
    std::map<Key, WorkerDay> days;
    // The worker's shift on a day; null when he has none.
    const auto shiftOn = [&](long long employee, long long day) -> const Shift* {
        const auto dated = shiftsOf.find(employee);
        if (dated == shiftsOf.end()) return nullptr;
        const std::optional<long long> number = valueOn(dated->second, day);
        if (!number) return nullptr;
        const auto shift = shifts.find(*number);
        return shift == shifts.end() ? nullptr : &shift->second;
    };
    db::StatementLease work = runSql(db,
                                     "SELECT employee, starting, timetype, duration_secs FROM work_data "
                                     "WHERE start_date >= :FROM AND start_date <= :TO AND timetype IN (0, 1)",
                                     {dayValue(from), dayValue(after)});
    while (work->next()) {
        const long long employee = work->cell(0).integer;
        if (!active.count(employee)) continue;
        const std::optional<WallSeconds> stamp = wallSecondsOf(work->cell(1));
        if (!stamp) continue;
        // The stamp counts seconds from Julian day 0, so the quotient compares directly with
        // toJulianDay().
        long long day = *stamp / kDaySeconds;
        const int second = int(*stamp % kDaySeconds);
        // Intervals are moved like punches, by their start. After a 22:00 to 06:00 shift, 06:10
        // (22200) is before the cutoff of 50400 and goes to the day before; 21:55 (78900) stays.
        if (const Shift* before = shiftOn(employee, day - 1); before && before->overnight() &&
                                                              second < before->morningCutoff())
            --day;
        // Only now is the day final: a morning row of the first day may have moved out of the
        // range, and a row of the extra day stays only if it moved back to the last one.
        if (day < first || day > last) continue;
        WorkerDay& entry = days[{day, employee}];
        if (work->cell(2).integer == 0) {
            entry.punches.push_back(*stamp);
        } else {
            const int seconds = int(work->cell(3).integer);
            entry.workedSeconds += seconds;
            // Each interval is tested by itself, and one off the quarter marks the whole day:
            // 27300 % 900 leaves 300.
            entry.offQuarter = entry.offQuarter || seconds % kQuarterHour != 0;
        }
    }
    std::vector<WorkerDay> result;
    for (auto& [key, entry] : days) {
        // A day that got only intervals has an entry here but no punch to judge.
        if (entry.punches.empty()) continue;
        const auto dated = teams.find(key.employee);
        if (dated == teams.end()) continue;
        const std::optional<long long> teamThatDay = valueOn(dated->second, key.day);
        // The team is the one held on that day, so a worker who changes teams within the range
        // shows only on the days he spent in a visible one.
        if (!teamThatDay || !visible.count(*teamThatDay) || (team && *teamThatDay != *team)) continue;
        const Shift* shift = shiftOn(key.employee, key.day);
        if (!shift) continue;
        entry.employee = key.employee;
        entry.day = QDate::fromJulianDay(key.day);
        entry.team = *teamThatDay;
        entry.shiftStart = shift->start;
        entry.shiftFinish = shift->finish;
        // The query sets no order, and exceptionsOf takes the first and last element as arrival
        // and leaving.
        std::sort(entry.punches.begin(), entry.punches.end());
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace server::labour
