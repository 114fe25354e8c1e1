// A worker's punches of a day, voiding and restoring one, adding one, and the
// activities he may be booked to.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

ProviderParam optionalParam(const QString& name, Type type) {
    ProviderParam param;
    param.name = name;
    param.type = type;
    param.optional = true;
    return param;
}

Provider rawPunches() {
    return rowsProvider(QStringLiteral("SELECT wd.starting, %1, wd.activity, a.name, g.short_name, ph.short_name, "
                                       "wd.path, wd.station, wd.modifier, wd.timetype, g.greenhouse, ph.phase "
                                       "FROM work_data wd %2 "
                                       "WHERE wd.employee = :EMPLOYEE1 AND wd.start_date = :STARTDATE1 "
                                       "AND wd.timetype <= 0 ORDER BY wd.starting, wd.work_id")
                            .arg(timeOfDay(QStringLiteral("wd.starting")), punchNameJoins(QStringLiteral("wd"))),
                        {visibleWorker(QStringLiteral("EMPLOYEE1"), QStringLiteral("STARTDATE1")),
                         {QStringLiteral("STARTDATE1"), Type::Date}},
                        punchColumns());
}

Provider toggle() {
    // Only punches (type below 1) change: the worked intervals are made from
    // them elsewhere and are not this screen's to void.
    return commandProvider(QStringLiteral("UPDATE work_data SET timetype = :TIMETYPE1 "
                                          "WHERE employee = :EMPLOYEE1 AND starting = :STARTING1 "
                                          "AND activity = :ACTIVITY1 AND timetype = :TIMETYPE2 AND timetype < 1"),
                           {{QStringLiteral("TIMETYPE1"), Type::Integer},
                            visibleWorker(QStringLiteral("EMPLOYEE1"), QStringLiteral("STARTING1")),
                            {QStringLiteral("STARTING1"), Type::DateTime},
                            {QStringLiteral("ACTIVITY1"), Type::Integer},
                            {QStringLiteral("TIMETYPE2"), Type::Integer}});
}

Provider activityList() {
    // The worker number comes as text and is compared as text: a text that is
    // no number matches nobody instead of failing the cast on one engine.
    Provider activities =
        rowsProvider(QStringLiteral("SELECT a.activity, a.name, "
                                    "(SELECT COUNT(*) FROM work_data wd WHERE wd.activity = a.activity "
                                    "AND wd.start_date > :SINCE) AS workcount "
                                    "FROM skill sk JOIN activity a ON a.activity = sk.activity "
                                    "WHERE CAST(sk.employee AS VARCHAR(12)) = :EMPLOYEE1 AND a.status = 1 "
                                    "ORDER BY workcount DESC, a.activity"),
                     {{QStringLiteral("EMPLOYEE1"), Type::String, 12, false, Binds::VisibleWorker}},
                     {{"ACTIVITY", Type::Integer}, {"NAME", Type::String}, {"WORKCOUNT", Type::Integer}});
    activities.serverValues = {serverDay(QStringLiteral("SINCE"), -30)};
    return activities;
}

Provider addPunch() {
    // The client's 16th value is the worker number, not a station: the punch
    // gets the station chosen in the optional 18th, else the worker's default
    // one. A day outside the period table leaves the fiscal year null, which
    // the table refuses.
    Provider add = commandProvider(
        QStringLiteral(
            "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, week_number, "
            "duration, duration_secs, activity, greenhouse, phase, path, station, shift, team, timetype, "
            "units, skill, sku, modifier, modified) VALUES ("
            ":EMPLOYEE1, :STARTING, :STARTDATE, :ENDING, :ENDDATE, "
            "(SELECT fiscal_year FROM period WHERE category = 'WKS' AND start_date <= :STARTDATE2 "
            "AND end_date >= :STARTDATE3), "
            "(SELECT week_number FROM period WHERE category = 'WKS' AND start_date <= :STARTDATE4 "
            "AND end_date >= :STARTDATE5), "
            "'00:00:00', 0, :ACTIVITY, :GREENHOUSE, :PHASE, :PATH, "
            "COALESCE(:STATION, (SELECT def_station FROM worker WHERE employee = :EMPLOYEE2), 0), "
            ":SHIFT, :TEAM, 0, 0, 1, '', :MODIFIER, :MODIFIED)"),
        {visibleWorker(QStringLiteral("EMPLOYEE1"), QStringLiteral("STARTDATE")),
         {QStringLiteral("STARTING"), Type::DateTime},
         {QStringLiteral("STARTDATE"), Type::Date},
         {QStringLiteral("ENDING"), Type::DateTime},
         {QStringLiteral("ENDDATE"), Type::Date},
         {QStringLiteral("STARTDATE2"), Type::Date},
         {QStringLiteral("STARTDATE3"), Type::Date},
         {QStringLiteral("STARTDATE4"), Type::Date},
         {QStringLiteral("STARTDATE5"), Type::Date},
         {QStringLiteral("ACTIVITY"), Type::Integer},
         {QStringLiteral("GREENHOUSE"), Type::Integer},
         {QStringLiteral("PHASE"), Type::Integer},
         {QStringLiteral("PATH"), Type::Integer},
         {QStringLiteral("SHIFT"), Type::Integer},
         {QStringLiteral("TEAM"), Type::Integer},
         visibleWorker(QStringLiteral("EMPLOYEE2"), QStringLiteral("STARTDATE")),
         {QStringLiteral("MODIFIER"), Type::String, 32, false, Binds::ActingUser},
         optionalParam(QStringLiteral("STATION"), Type::Integer)});
    add.serverNow = {QStringLiteral("MODIFIED")};
    return add;
}

}  // namespace

ProviderRegistry punchProviders() {
    return {{"DSP_0009_RawPunches", rawPunches()},
            {"D0011_LabourToggle", toggle()},
            {"D0014_ActivityList", activityList()},
            {"D0015_AddPunch", addPunch()}};
}

}  // namespace server::labour
