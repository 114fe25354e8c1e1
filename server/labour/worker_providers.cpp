// One worker's detail for the header of the labour screen, and his photo.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

// Lookup group of the stations: a worker's def_station finds its row here, and that row's response
// becomes DEF_CLOCK_NAME.
constexpr int kStations = 2;
// Lookup group searched with the same def_station, but its response is a phase number as text.
// "12" there joins phase 12; a text that is no phase number joins nothing and leaves the phase
// columns null.
constexpr int kStationPhases = 34;

// Reads everything in one statement. The LEFT JOINs keep the worker's row when he has no team,
// shift, activity or station; the columns from those tables are then null, and so is TEAMDATE,
// because a comparison with a null team finds no assignment. The join to employee is an inner one,
// so a worker without a row there gives no row at all. The subqueries use MAX, MIN or EXISTS so
// that several assignments, punches or paths cannot multiply the row.
Provider workerInfo() {
    // The station's phase is stored as text in the plant lookups; comparing
    // it as text keeps a stray entry from failing the whole detail.
    const QString sql =
        QStringLiteral(
            "SELECT w.employee, %1, t.long_name, ta.team, sa.shift, "
            "(SELECT MAX(x.start_date) FROM team_assignment x WHERE x.employee = w.employee AND x.team = ta.team), "
            "s.long_name, "
            "(SELECT MAX(x.start_date) FROM shift_assignment x WHERE x.employee = w.employee AND x.shift = sa.shift), "
            "w.total_hours, w.total_days, "
            "(SELECT MIN(p.starting) FROM work_data p WHERE p.employee = w.employee AND p.timetype = 1), "
            "(SELECT MAX(p.starting) FROM work_data p WHERE p.employee = w.employee AND p.timetype = 1), "
            "w.def_activity, da.name, w.def_station, st.response, ph.short_name, ph.phase, "
            "(SELECT MAX(pa.greenhouse) FROM path pa WHERE pa.phase = ph.phase AND pa.fiscal_year = :THISYEAR), "
            "w.def_path, "
            "CASE WHEN EXISTS (SELECT 1 FROM logo l WHERE l.logo_num = w.employee) THEN 2 ELSE 1 END, "
            "s.start_time, s.finish_time "
            "FROM worker w "
            "JOIN employee e ON e.employee = w.employee "
            "LEFT JOIN %2 "
            "LEFT JOIN team t ON t.team = ta.team "
            "LEFT JOIN %3 "
            "LEFT JOIN shift s ON s.shift = sa.shift "
            "LEFT JOIN activity da ON da.activity = w.def_activity "
            "LEFT JOIN plant_lookup st ON st.group_type = %4 AND st.lookup = w.def_station "
            "LEFT JOIN plant_lookup sp ON sp.group_type = %5 AND sp.lookup = w.def_station "
            "LEFT JOIN phase ph ON CAST(ph.phase AS VARCHAR(12)) = sp.response "
            "WHERE w.employee = :EMPLOYEE1")
            .arg(workerName(QStringLiteral("e")),
                 assignmentOn(QStringLiteral("team_assignment"), QStringLiteral("ta"), QStringLiteral("w.employee"),
                              QStringLiteral("STARTDATE1")),
                 assignmentOn(QStringLiteral("shift_assignment"), QStringLiteral("sa"), QStringLiteral("w.employee"),
                              QStringLiteral("STARTDATE2")))
            .arg(kStations)
            .arg(kStationPhases);
    // The columns are declared in the order of the SELECT list, because cells are written by
    // position: a column added to one must be added at the same place in the other. Team and shift
    // each have their own date parameter, and the worker's parameter names STARTDATE1 as its date.
    Provider info = rowsProvider(sql,
                                 {{QStringLiteral("STARTDATE1"), Type::Date},
                                  {QStringLiteral("STARTDATE2"), Type::Date},
                                  visibleWorker(QStringLiteral("EMPLOYEE1"), QStringLiteral("STARTDATE1"))},
                                 {{"EMPLOYEE", Type::Integer},
                                  {"NAME", Type::String},
                                  {"TEAMNAME", Type::String},
                                  {"TEAM", Type::Integer},
                                  {"SHIFT", Type::Integer},
                                  {"TEAMDATE", Type::Date},
                                  {"SHIFTNAME", Type::String},
                                  {"SHIFTDATE", Type::Date},
                                  {"TOTAL_HOURS", Type::Float},
                                  {"TOTAL_DAYS", Type::Float},
                                  {"FIRST_PUNCH", Type::DateTime},
                                  {"LAST_PUNCH", Type::DateTime},
                                  {"DEF_ACTIVITY", Type::Integer},
                                  {"DEF_ACTIVITYNAME", Type::String},
                                  {"DEF_CLOCK", Type::Integer},
                                  {"DEF_CLOCK_NAME", Type::String},
                                  {"DEF_CLOCK_PHASE", Type::String},
                                  {"DEF_PH", Type::Integer},
                                  {"DEF_GH", Type::Integer},
                                  {"DEF_PATH", Type::Integer},
                                  {"PHOTOPRESENT", Type::Integer},
                                  {"START", Type::Time},
                                  {"FINISH", Type::Time}});
    // THISYEAR is no parameter of the call: the server fills it in, and it limits DEF_GH to paths
    // of that fiscal year.
    info.serverValues = {serverYear(QStringLiteral("THISYEAR"))};
    return info;
}

// Photos are stored in logo under the employee's number, the same match by which workerInfo() sets
// PHOTOPRESENT to 2 instead of 1. A worker without a photo gives an empty result, not an error.
Provider workerPhotos() {
    return rowsProvider(
        QStringLiteral("SELECT logo_num, logo_data, modified, modifier FROM logo WHERE logo_num = :EMPLOYEE "
                       "ORDER BY logo_num"),
        {visibleWorker(QStringLiteral("EMPLOYEE"))},
        {{"LOGO_NUM", Type::Integer},
         {"LOGO_DATA", Type::Blob},
         {"MODIFIED", Type::DateTime},
         {"MODIFIER", Type::String}});
}

}  // namespace

// Only describes the providers, by name; no database is touched until one of them is called.
ProviderRegistry workerProviders() {
    return {{"DSP_0010_WorkerInfo", workerInfo()}, {"D0026_WorkerPhotos", workerPhotos()}};
}

}  // namespace server::labour
