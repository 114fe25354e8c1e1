// The last 30 days of a worker's worked intervals, with a summary row per
// day above that day's details.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

// The cut-off is today minus 30 with that day included, so a full answer can span 31 dates up to
// today.
constexpr int kHistoryDays = 30;

Provider workHistory() {
    // kind orders a day's summary (0) above its details (1); UNION shows
    // identical rows once.
    const QString details =
        QStringLiteral(
            "SELECT wd.start_date AS day, 1 AS kind, wd.starting, %1 AS starttime, wd.activity, "
            "a.name AS activityname, g.short_name AS ghname, ph.short_name AS phname, wd.path, "
            "wd.station, wd.modifier, 1 AS timetype, g.greenhouse AS ghn, ph.phase AS phn, "
            "%2 AS hours_worked FROM work_data wd %3 "
            "WHERE wd.employee = :EMPLOYEE1 AND wd.timetype >= 1 AND wd.start_date >= :SINCE1")
            .arg(timeOfDay(QStringLiteral("wd.starting")), hoursText(QStringLiteral("wd.duration_secs")),
                 punchNameJoins(QStringLiteral("wd")));
    // UNION matches columns by position, so these fifteen must stay in the order of the details
    // above. The day label travels in the activity name's place, and the total in the place of a
    // detail's hours. Both selects filter alike, so that a total covers the same rows as its
    // details.
    const QString summaries = QStringLiteral(
                                  "SELECT s.day, 0, NULL, NULL, NULL, %1, '', '', NULL, NULL, '', 2, 0, 0, %2 "
                                  "FROM (SELECT start_date AS day, SUM(duration_secs) AS secs FROM work_data "
                                  "WHERE employee = :EMPLOYEE2 AND timetype >= 1 AND start_date >= :SINCE2 "
                                  "GROUP BY start_date) s")
                                  .arg(englishDayLabel(QStringLiteral("s.day")), hoursText(QStringLiteral("s.secs")));
    std::vector<wire::Column> columns = punchColumns();
    columns.push_back({"HOURS_WORKED", Type::String});
    // Details carry timetype 1 and summaries 2, so DISPTYPE 1 answers both and 2 the summaries
    // alone. The outer select drops day and kind, which serve the sorting.
    Provider history = rowsProvider(
        QStringLiteral("SELECT h.starting, h.starttime, h.activity, h.activityname, h.ghname, h.phname, h.path, "
                       "h.station, h.modifier, h.timetype, h.ghn, h.phn, h.hours_worked FROM (%1 UNION %2) h "
                       "WHERE h.timetype >= :DISPTYPE ORDER BY h.day DESC, h.kind, h.starting")
            .arg(details, summaries),
        {visibleWorker(QStringLiteral("EMPLOYEE1")),
         visibleWorker(QStringLiteral("EMPLOYEE2")),
         {QStringLiteral("DISPTYPE"), Type::Integer}},
        columns);
    // Both halves need the same offset; otherwise a day could show a total without its details, or
    // details without a total.
    history.serverValues = {serverDay(QStringLiteral("SINCE1"), -kHistoryDays),
                            serverDay(QStringLiteral("SINCE2"), -kHistoryDays)};
    return history;
}

}  // namespace

ProviderRegistry historyProviders() { return {{"D0022_WorkHistory", workHistory()}}; }

}  // namespace server::labour
