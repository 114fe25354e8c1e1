// A supervisor's workers on a day: every active worker with a team and a
// shift on that day, of a team the user sees, not on the exclusion list.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

constexpr int kExcludedWorkers = 204;
constexpr int kTeamVisibility = -5;

// Builds the list in two layers: the inner query makes the row of a worker with his punch count
// and seconds, the outer one filters on them by name. The plain joins drop a worker without a team
// or shift on the day, or whose team the user has no access row for. Days are the stored
// start_date; a morning punch is not moved to the day before as workerDays does.
QString workerListSql(const QString& condition) {
    // Every row below type 1 is a punch, voided ones included; only type 1
    // rows carry worked time.
    const QString day =
        QStringLiteral(
            "SELECT w.employee, %1 AS name, t.long_name AS teamname, s.long_name AS shiftname, "
            "(SELECT COUNT(*) FROM work_data p WHERE p.employee = w.employee "
            "AND p.start_date = :STARTDATE3 AND p.timetype < 1) AS punches, "
            "(SELECT COALESCE(SUM(p.duration_secs), 0) FROM work_data p WHERE p.employee = w.employee "
            "AND p.start_date = :STARTDATE4 AND p.timetype = 1) AS secs "
            "FROM worker w "
            "JOIN employee e ON e.employee = w.employee "
            "JOIN %2 "
            "JOIN team t ON t.team = ta.team "
            "JOIN module_access ma ON ma.username = :USERNAME1 AND ma.module = %3 AND ma.submodule = ta.team "
            "JOIN %4 "
            "JOIN shift s ON s.shift = sa.shift "
            "WHERE w.status = 1 AND NOT EXISTS "
            "(SELECT 1 FROM shared_lookup x WHERE x.group_type = %5 AND x.lookup = w.employee)")
            .arg(workerName(QStringLiteral("e")),
                 assignmentOn(QStringLiteral("team_assignment"), QStringLiteral("ta"), QStringLiteral("w.employee"),
                              QStringLiteral("STARTDATE1")))
            .arg(kTeamVisibility)
            .arg(assignmentOn(QStringLiteral("shift_assignment"), QStringLiteral("sa"), QStringLiteral("w.employee"),
                              QStringLiteral("STARTDATE2")))
            .arg(kExcludedWorkers);
    // The condition is a whole WHERE clause on l, or empty for no filter. All three texts go in
    // with one arg() call, which does not scan inserted text again, so a percent sign in them
    // stays as it is.
    return QStringLiteral(
               "SELECT l.employee, l.name, l.teamname, l.shiftname, l.punches, %1, l.secs "
               "FROM (%2) l %3 ORDER BY l.employee")
        .arg(hoursText(QStringLiteral("l.secs")), day, condition);
}

// The four dates fill separate places in the SQL, so they must all carry the same day for a row to
// make sense. The columns follow the order of the outer select.
Provider workerList(const QString& condition) {
    return rowsProvider(workerListSql(condition),
                        {{QStringLiteral("STARTDATE1"), Type::Date},
                         {QStringLiteral("STARTDATE2"), Type::Date},
                         {QStringLiteral("STARTDATE3"), Type::Date},
                         {QStringLiteral("STARTDATE4"), Type::Date},
                         {QStringLiteral("USERNAME1"), Type::String, 32, true, Binds::ActingUser}},
                        {{"EMPLOYEE", Type::Integer},
                         {"NAME", Type::String},
                         {"TEAMNAME", Type::String},
                         {"SHIFTNAME", Type::String},
                         {"PUNCHES", Type::Integer},
                         {"HOURS_WORKED", Type::String},
                         {"SECS_WORKED", Type::Integer}});
}

}  // namespace

// Present and Absent split the full list between them, as the count is never null. Check tests the
// day's sum, not each interval as workerDays does: 29100 seconds leave 300 and are listed, 28800
// are not.
ProviderRegistry workerListProviders() {
    return {
        {"DSP_0001_Workers", workerList(QString())},
        {"DSP_0001_Workers_Present", workerList(QStringLiteral("WHERE l.punches > 0"))},
        {"DSP_0001_Workers_Absent", workerList(QStringLiteral("WHERE l.punches = 0"))},
        // Worked time off the quarter hour, or none at all, wants a look.
        {"DSP_0001_Workers_Check",
         workerList(QStringLiteral("WHERE l.punches > 0 AND (l.secs = 0 OR l.secs % 900 <> 0)"))},
    };
}

}  // namespace server::labour
