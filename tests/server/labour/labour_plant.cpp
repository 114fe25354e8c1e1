/*
 * Fills the database with the plant that the labour suites share, then lets each suite add its own
 * workers, assignments and work rows. The constructor writes the reference rows first, and the
 * later methods build on them: a work row takes its fiscal year and week from the period rows, so
 * its date must lie within the weeks written here. All dates are counted from a today that is read
 * once at construction, so a run that passes midnight keeps the same days.
 */
#include "labour_plant.h"

#include <QTime>

namespace labour_test {
namespace {

// Monday-to-Sunday weeks numbered within the year of their Monday.
struct Week {
    QDate start;
    // The year of the Monday: the week from 2025-12-29 to 2026-01-04 belongs to 2025.
    int year;
    int number;
};

std::vector<Week> weeksAround(const QDate& today) {
    std::vector<Week> weeks;
    QDate monday = today.addDays(-500);
    // Steps back to the Monday of that week. A Thursday has dayOfWeek() 4 and moves by -3, a
    // Monday by 0.
    monday = monday.addDays(1 - monday.dayOfWeek());
    // The first week listed gets number 1 wherever in its year it falls; later years count from
    // their own first Monday.
    int number = 0, year = monday.year();
    for (; monday <= today.addDays(60); monday = monday.addDays(7)) {
        if (monday.year() != year) {
            year = monday.year();
            number = 0;
        }
        weeks.push_back({monday, year, ++number});
    }
    return weeks;
}

}  // namespace

LabourPlant::LabourPlant(LabourRig& rig) : rig_(rig), today_(QDate::currentDate()) {
    using namespace plant;
    for (const auto& [team, name] :
         std::vector<std::pair<int, QString>>{{1, "Harvest North"}, {2, "Harvest South"}, {3, "Packhouse"}})
        rig.exec("INSERT INTO team (team, long_name) VALUES (?, ?)", {team, name});
    rig.exec("INSERT INTO shift (shift, long_name, start_time, finish_time) VALUES (?, ?, ?, ?)",
             {DayShift, "Day Shift", QTime(6, 0), QTime(14, 30)});
    rig.exec("INSERT INTO shift (shift, long_name, start_time, finish_time) VALUES (?, ?, ?, ?)",
             {LateShift, "Late Shift", QTime(14, 0), QTime(22, 30)});
    // Team 3 is left out on purpose of SUPER's access rows, which gives the suites workers and a
    // team that this user must not see.
    for (int team : {1, 2})
        rig.exec("INSERT INTO module_access (username, module, submodule) VALUES ('SUPER', -5, ?)", {team});
    rig.exec("INSERT INTO module_access (username, module, submodule) VALUES ('SUPER', 190, 0)");
    for (const auto& [activity, name, status] : std::vector<std::tuple<int, QString, int>>{
             {Harvesting, "Harvesting", 1}, {Packing, "Packing", 1}, {Retired, "Old Clip Removal", 0}})
        rig.exec("INSERT INTO activity (activity, name, status) VALUES (?, ?, ?)", {activity, name, status});
    for (const Week& week : weeksAround(today_))
        rig.exec(
            "INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) "
            "VALUES ('WKS', ?, ?, ?, ?)",
            {week.start, week.start.addDays(6), week.year, week.number});
    const int year = today_.year();
    for (int fiscal : {year - 1, year}) {
        for (int house : {2, 3}) {
            // The same houses exist in both years under different names, GH2 now and GH2o last
            // year, so a lookup that takes the wrong year shows in the result.
            const QString suffix = fiscal == year ? QString() : QStringLiteral(" (old)");
            rig.exec("INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, ?, ?, ?)",
                     {fiscal, house,
                      QStringLiteral("GH%1%2").arg(house).arg(fiscal == year ? QString() : QStringLiteral("o")),
                      QStringLiteral("Greenhouse %1%2").arg(house).arg(suffix)});
        }
    }
    rig.exec(
        "INSERT INTO phase (phase, short_name, long_name) VALUES (3, 'GROW', 'Growing'), "
        "(4, 'HARV', 'Harvest')");
    // This week's paths; last year phase 3 also grew in a house 9 of its own.
    const Week current = [&] {
        for (const Week& week : weeksAround(today_))
            if (week.start <= today_ && today_ <= week.start.addDays(6)) return week;
        // Not reached: the weeks run without a gap from 500 days back to beyond today, so one of
        // them holds today. It gives the lambda a value on every path.
        return Week{};
    }();
    rig.exec("INSERT INTO greenhouse (fiscal_year, greenhouse, short_name, long_name) VALUES (?, 9, 'GH9', 'Nine')",
             {year - 1});
    for (const auto& [path, name, house, phase] : std::vector<std::tuple<int, QString, int, int>>{
             {201, "GH2 Path 01", 2, 3}, {202, "GH2 Path 02", 2, 4}, {301, "GH3 Path 01", 3, 3}})
        rig.exec("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) VALUES (?, ?, ?, ?, ?, ?)",
                 {current.year, current.number, path, name, house, phase});
    // Sits in last year's first week and in house 9, which this year does not have, so a query
    // that ignores the fiscal year would bring up both.
    rig.exec(
        "INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) VALUES (?, 1, 901, 'Old', 9, 3)",
        {year - 1});
    for (const auto& [station, name] : std::vector<std::pair<int, QString>>{{2, "Clock 2"}, {8, "Clock 8"}}) {
        rig.exec("INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES (2, ?, ?, ?)",
                 {station, station, name});
        rig.exec("INSERT INTO plant_lookup (group_type, lookup, sort_order, response) VALUES (2, ?, ?, ?)",
                 {station, station, name});
    }
    rig.exec("INSERT INTO plant_lookup (group_type, lookup, sort_order, response) VALUES (34, 2, 0, '3')");
}

QDateTime LabourPlant::at(int daysBack, int hour, int minute) const {
    return QDateTime(today_.addDays(-daysBack), QTime(hour, minute));
}

void LabourPlant::worker(int employee, int team, int shift, int status) {
    rig_.exec("INSERT INTO employee (employee, first_name, last_name) VALUES (?, ?, ?)",
              {employee, QStringLiteral("First%1").arg(employee), QStringLiteral("Last%1").arg(employee)});
    rig_.exec(
        "INSERT INTO worker (employee, status, def_activity, def_station, def_path, total_hours, total_days) "
        "VALUES (?, ?, ?, ?, 201, 1234.5, 160)",
        {employee, status, plant::Harvesting, plant::StationGh2});
    // A team or shift of 0 leaves the worker without that assignment. The start 100 days back lies
    // well before the days the suites work on. The this-> is needed because the parameter hides
    // the method of the same name.
    if (team != 0) this->team(employee, today_.addDays(-100), team);
    if (shift != 0) this->shift(employee, today_.addDays(-100), shift);
}

// An assignment has a start date and no end, so it holds until a later one begins. Moving a worker
// means adding a row, and earlier days keep the earlier team.
void LabourPlant::team(int employee, const QDate& from, int team) {
    rig_.exec("INSERT INTO team_assignment (employee, start_date, team) VALUES (?, ?, ?)", {employee, from, team});
}

void LabourPlant::shift(int employee, const QDate& from, int shift) {
    rig_.exec("INSERT INTO shift_assignment (employee, start_date, shift) VALUES (?, ?, ?)", {employee, from, shift});
}

void LabourPlant::work(int employee, const WorkRow& row) {
    // A row may cross midnight: 28800 seconds from 22:00 end at 06:00 on the next date. Its week
    // is still looked up by the day it starts.
    const QDateTime ending = row.starting.addSecs(row.seconds);
    const QDate day = row.starting.date();
    const QVariant year = rig_.scalar(
        "SELECT fiscal_year FROM period WHERE category = 'WKS' AND start_date <= ? "
        "AND end_date >= ?",
        {day, day});
    const QVariant week = rig_.scalar(
        "SELECT week_number FROM period WHERE category = 'WKS' AND start_date <= ? "
        "AND end_date >= ?",
        {day, day});
    // Shift and team are 1 on every row, whatever the worker's assignments say, so a test of a
    // team change has to rely on the assignment rows. The duration is stored twice, as 07:30:00
    // and as 27000 for instance; the clock form starts again from zero at 24 hours, the seconds do
    // not.
    rig_.exec(
        "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, week_number, "
        "duration, duration_secs, activity, greenhouse, phase, path, station, shift, team, timetype, "
        "modifier, modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)",
        {employee, row.starting, day, ending, ending.date(), year, week, QTime(0, 0).addSecs(row.seconds), row.seconds,
         row.activity, row.greenhouse, row.phase, row.path, row.station, row.timetype, row.modifier, row.starting});
}

// Adds only a lookup row keyed by the employee number; the worker's own rows stay as they are.
void LabourPlant::exclude(int employee) {
    rig_.exec("INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES (204, ?, 0, 'x')",
              {employee});
}

}  // namespace labour_test
