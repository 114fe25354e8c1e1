/*
 * Builds the demo's workers and writes them together with their teams, shifts, skills, exclusions
 * and photos. The employee number decides team, shift, status and the special cases, while random
 * draws fill in names, hire dates, defaults and skills. Assignments are dated lists, and valueOn
 * finds the one in force on a day for the work plan. makeRoster comes first; the work plan then
 * adds to each worker's totals, and writeWorkforce stores the result.
 */
#include "demo/demo_workforce.h"

#include "demo/demo_calendar.h"
#include "demo/demo_photo.h"
#include "demo/demo_plant.h"
#include "demo/demo_users.h"

#include <algorithm>
#include <iterator>

namespace {

// A site has a second crew of each kind; crew team + 5 works as crew team.
const char* const kTeamNames[] = {
    "Propagation Crew",       "Harvest Team A", "Harvest Team B", "Crop Protection",      "Packhouse",
    "Propagation Night Crew", "Harvest Team C", "Harvest Team D", "Crop Protection East", "Packhouse Line 2"};
constexpr int kCrews = 5;
constexpr int kDayShift = 1, kLateShift = 2;

const std::vector<QString> kFirstNames = {
    "Amara",  "Bogdan", "Carmen", "Dawit",  "Elena", "Farid", "Greta", "Hiro",   "Ines",  "Jonas",
    "Kalani", "Luca",   "Mirela", "Nikhil", "Olga",  "Pablo", "Quinn", "Rosa",   "Samir", "Tereza",
    "Umar",   "Vera",   "Wiktor", "Ximena", "Yusuf", "Zofia", "Anil",  "Bianca", "Cyril", "Dalia",
};
const std::vector<QString> kLastNames = {
    "Abara",     "Bergstrom", "Castillo",  "Dimitrov", "Eze",      "Fontaine", "Gruber",  "Haddad", "Ionescu",
    "Jovanovic", "Kowalczyk", "Lindqvist", "Moreau",   "Nakamura", "Okonkwo",  "Petrova", "Quispe", "Rahman",
    "Santos",    "Tanaka",    "Usman",     "Varga",    "Wojcik",   "Yilmaz",   "Zeller",
};

// Maps teams beyond the first five back to crews 1 to 5: team 7 gives 6 % 5 + 1 = 2, and team 5
// stays 5.
int crewOf(int team) { return (team - 1) % kCrews + 1; }

// The demo's numbers keep their teams at every scale; a site's further
// workers are dealt over all its teams.
int teamOfNumber(int employee, const DemoScale& scale) {
    // The first worker after Last goes to team 1, the next to team 2, and so on, starting again at
    // team 1 after the last team.
    if (employee > demo_worker::Last) return 1 + (employee - demo_worker::Last - 1) % scale.teams;
    if (employee <= 1012) return 1;
    if (employee <= 1026) return 2;
    if (employee <= 1040) return 3;
    return employee <= 1048 ? 4 : 5;
}

// In crews 2, 3 and 5 the numbers divisible by three work late: 1014 in team 2 does, 1013 does
// not. The other crews have the day shift only.
int shiftOfNumber(int employee, int team) {
    const int crew = crewOf(team);
    const bool lateTeam = crew == 2 || crew == 3 || crew == 5;
    return lateTeam && employee % 3 == 0 ? kLateShift : kDayShift;
}

void setAssignments(DemoWorker& worker, const QDate& today, const DemoScale& scale) {
    using namespace demo_worker;
    const int team = teamOfNumber(worker.employee, scale);
    const int shift = shiftOfNumber(worker.employee, team);
    // A start in the future makes valueOn return 0 until then, so the work plan skips those days.
    const QDate start = worker.employee == NotStarted ? today.addDays(3) : worker.hired;
    worker.teams = {{start, team}};
    // Without an entry the worker has no shift on any day, so no work is planned.
    if (worker.employee != NoShift) worker.shifts = {{start, shift}};
    // A change is added as a later entry and the first one stays, so days before the change still
    // show the old team or shift. Hire dates lie at least 45 days back, so the original entry is
    // the older one.
    if (worker.employee == ChangedTeam) worker.teams.push_back({today.addDays(-10), 2});
    if (worker.employee == FutureTeam) worker.teams.push_back({today.addDays(7), 3});
    if (worker.employee == ChangedShift) worker.shifts.push_back({today.addDays(-5), kLateShift});
}

// The work plan books days only for status 1; workers with 0 or 2 get no rows.
int statusOf(int employee) {
    using namespace demo_worker;
    if (employee == OnLeave) return 2;
    return employee == Inactive || employee == InactiveToo ? 0 : 1;
}

// Needs setAssignments to have run, because it reads the first team. A worker who changes team
// keeps the defaults and skills of the original one.
void setDefaults(DemoWorker& worker, DemoContext& context) {
    const int team = worker.teams.front().value;
    const std::vector<int> activities = teamActivities(team);
    std::vector<int> active;
    // Each crew has at least one active activity, so the pick below has something to choose from.
    std::copy_if(activities.begin(), activities.end(), std::back_inserter(active), activityIsActive);
    worker.defActivity = context.random.pick(active);
    const std::vector<int> houses = teamGreenhouses(team);
    if (houses.empty()) {
        worker.defStation = kPackhouseStation;
        worker.defPath = 0;
    } else {
        const int house = context.random.pick(houses);
        worker.defStation = stationOfGreenhouse(house);
        // Path numbers start with the house: house 3 gives 301 to 304.
        worker.defPath = house * 100 + context.random.between(1, 4);
    }
    // Takes the inactive activities as well; the work plan falls back to the default activity when
    // it draws one of them.
    worker.skills = activities;
    worker.skills.push_back(demo_activity::Cleaning);
    if (context.random.chance(50)) worker.skills.push_back(demo_activity::Training);
    if (context.random.chance(30)) worker.skills.push_back(demo_activity::Maintenance);
    // std::unique removes only neighbouring duplicates, so the list must be sorted first. Each
    // activity then gives at most one skill row.
    std::sort(worker.skills.begin(), worker.skills.end());
    worker.skills.erase(std::unique(worker.skills.begin(), worker.skills.end()), worker.skills.end());
}

// What the worker had worked before the demo's days of work; the work plan adds the rest.
void setEarlierTotals(DemoWorker& worker, const QDate& firstWorkDay) {
    // Someone hired after the first day of work would give a negative count, which becomes 0.
    const qint64 earlierDays = std::max<qint64>(0, worker.hired.daysTo(firstWorkDay));
    // Counts five working days in seven, in whole days: 100 days give 71, and 71 * 7.75 makes
    // 550.25 hours.
    worker.totalDays = double(earlierDays * 5 / 7);
    worker.totalHours = worker.totalDays * 7.75;
}

void writeTeamsAndShifts(DemoContext& context) {
    TableWriter teams(context.db, QStringLiteral("team"), {"team", "long_name"});
    // kTeamNames has ten entries, so scale.teams must not be more than ten.
    for (int team = 1; team <= context.scale.teams; ++team)
        teams.add({team, QString::fromLatin1(kTeamNames[team - 1])});
    TableWriter shifts(context.db, QStringLiteral("shift"), {"shift", "long_name", "start_time", "finish_time"});
    shifts.add({kDayShift, QStringLiteral("Day Shift"), demoShift(kDayShift).start, demoShift(kDayShift).finish});
    shifts.add({kLateShift, QStringLiteral("Late Shift"), demoShift(kLateShift).start, demoShift(kLateShift).finish});
}

}  // namespace

// Returns the value with the latest start on or before the day, or 0 if none has begun. The list
// need not be sorted; of two entries with the same start, the first wins.
int valueOn(const std::vector<Dated>& assignments, const QDate& day) {
    int value = 0;
    QDate latest;
    for (const Dated& assignment : assignments)
        if (assignment.from <= day && (!latest.isValid() || assignment.from > latest)) {
            latest = assignment.from;
            value = assignment.value;
        }
    return value;
}

// Any number other than the late shift gives the day shift, 0 included.
DemoShift demoShift(int shift) {
    if (shift == kLateShift) return {kLateShift, QTime(14, 0), QTime(22, 30)};
    return {kDayShift, QTime(6, 0), QTime(14, 30)};
}

std::vector<int> teamActivities(int team) {
    using namespace demo_activity;
    switch (crewOf(team)) {
    case 1: return {Seeding, Transplanting, Spacing, HandPollination};
    case 2: return {Harvesting, Deleafing, Pruning, ClipRemoval};
    case 3: return {Harvesting, Deleafing, Pruning};
    case 4: return {Scouting, Spraying, StickyCards};
    default: return {Packing, Grading};
    }
}

// An empty list means the crew works in the packhouse; callers must test for it before picking a
// house.
std::vector<int> teamGreenhouses(int team) {
    switch (crewOf(team)) {
    case 1: return {1};
    case 2: return {2, 3};
    case 3: return {4, 5};
    case 4: return {1, 2, 3, 4, 5};
    default: return {};
    }
}

std::vector<DemoWorker> makeRoster(DemoContext& context) {
    std::vector<DemoUser> users = demoUsers();
    std::vector<DemoWorker> roster;
    for (int employee = demo_worker::First; employee <= context.scale.lastWorker; ++employee) {
        DemoWorker worker;
        worker.employee = employee;
        worker.firstName = context.random.pick(kFirstNames);
        worker.lastName = context.random.pick(kLastNames);
        // A user's own name replaces the drawn one, and the login is set for these workers only.
        for (const DemoUser& user : users)
            if (user.employee == employee) {
                worker.firstName = user.firstName;
                worker.lastName = user.lastName;
                worker.loginAccount = user.username;
            }
        worker.status = statusOf(employee);
        worker.excluded = employee == demo_worker::Excluded || employee == demo_worker::ExcludedToo;
        worker.hired = context.today.addDays(-context.random.between(45, 1500));
        // The work plan gives this worker a day 400 days ago, so the hire date, from which the
        // assignments run, must lie before it.
        if (employee == demo_worker::LongAway) worker.hired = context.today.addDays(-900);
        // The order matters: assignments start on the hire date, and the defaults read the team
        // set here.
        setAssignments(worker, context.today, context.scale);
        setDefaults(worker, context);
        setEarlierTotals(worker, context.today.addDays(-context.scale.days));
        worker.hasPhoto = context.random.chance(70);
        roster.push_back(worker);
    }
    return roster;
}

void writeWorkforce(DemoContext& context, const std::vector<DemoWorker>& roster) {
    writeTeamsAndShifts(context);
    TableWriter employees(context.db, QStringLiteral("employee"),
                          {"employee", "first_name", "last_name", "login_account"});
    TableWriter workers(context.db, QStringLiteral("worker"),
                        {"employee", "status", "def_activity", "def_station", "def_path", "total_hours", "total_days"});
    TableWriter teams(context.db, QStringLiteral("team_assignment"), {"employee", "start_date", "team"});
    TableWriter shifts(context.db, QStringLiteral("shift_assignment"), {"employee", "start_date", "shift"});
    TableWriter skills(context.db, QStringLiteral("skill"), {"employee", "activity"});
    TableWriter exclusions(context.db, QStringLiteral("shared_lookup"),
                           {"group_type", "lookup", "sort_order", "response"});
    TableWriter photos(context.db, QStringLiteral("logo"), {"logo_num", "logo_data", "modified", "modifier"});
    for (const DemoWorker& worker : roster) {
        // A worker without an account gets a null login, not an empty string.
        const QVariant login = worker.loginAccount.isEmpty() ? QVariant() : QVariant(worker.loginAccount);
        employees.add({worker.employee, worker.firstName, worker.lastName, login});
        workers.add({worker.employee, worker.status, worker.defActivity, worker.defStation, worker.defPath,
                     worker.totalHours, worker.totalDays});
        for (const Dated& team : worker.teams) teams.add({worker.employee, team.from, team.value});
        for (const Dated& shift : worker.shifts) shifts.add({worker.employee, shift.from, shift.value});
        for (int activity : worker.skills) skills.add({worker.employee, activity});
        // The exclusion is a row in group 204 with the employee number as its lookup; the worker's
        // own row does not show it.
        if (worker.excluded)
            exclusions.add({204, worker.employee, 0, worker.firstName + QLatin1Char(' ') + worker.lastName});
        if (worker.hasPhoto)
            photos.add({worker.employee, workerPhoto(context.random), QDateTime(worker.hired, QTime(9, 0)),
                        QStringLiteral("SUPER")});
    }
}
