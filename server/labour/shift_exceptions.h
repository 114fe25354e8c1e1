// The days of a supervisor's workers that want a look: a missed punch, a late
// start or an early finish against the shift, an interval off the quarter
// hour, a day longer or shorter than the site's bounds.
#pragma once

#include "config.h"
#include "labour/code_rows.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace server::labour {

enum class ExceptionKind { Missed, Late, Early, OffQuarter, Long, Short };
const char* kindName(ExceptionKind kind);
std::optional<ExceptionKind> kindNamed(std::string_view name);

struct WorkerDay {
    long long employee = 0;
    QDate day;  // the day the shift starts on
    long long team = 0;
    int shiftStart = 0, shiftFinish = 0;  // seconds of the day; a finish not after the start is the next day's
    std::vector<WallSeconds> punches;     // live ones, in time order
    int workedSeconds = 0;                // of the day's intervals
    bool offQuarter = false;              // an interval not a whole number of quarter hours
};

// In the order of ExceptionKind.
std::vector<ExceptionKind> exceptionsOf(const WorkerDay& day, const ExceptionRules& rules, WallSeconds now);

// The days from `from` to `to` with a live punch of every active worker not
// on the exclusion list whose team that day is one the user sees (and is
// `team`, when given) and who has a shift that day; ordered by day, then
// worker. A punch of a shift over midnight belongs to the day the shift
// started when it comes before the middle of the time off.
std::vector<WorkerDay> workerDays(db::Connection& db, const QString& username, const QDate& from, const QDate& to,
                                  std::optional<long long> team = std::nullopt);

}  // namespace server::labour
