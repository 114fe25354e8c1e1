#pragma once

#include "demo/demo_context.h"

#include <QTime>

// Workers whose numbers the tests and the documentation rely on.
namespace demo_worker {
constexpr int First = 1001, Last = 1060;
constexpr int TwoLiveOneVoided = 1001;  // today: two live punches and one voided
constexpr int OnlyVoided = 1002;        // today: one voided punch only
constexpr int OffQuarter = 1003;        // today: 27060 seconds worked
constexpr int OnQuarter = 1004;         // today: 27000 seconds worked
constexpr int ChangedTeam = 1005;       // team 1, then team 2 from ten days ago
constexpr int FutureTeam = 1006;        // team 1, team 3 from a week ahead
constexpr int ChangedShift = 1007;      // day shift, then late shift from five days ago
constexpr int NoShift = 1008;           // a team but no shift
constexpr int NotStarted = 1009;        // team and shift start three days ahead
constexpr int AbsentToday = 1010;
constexpr int OnLeave = 1011;      // status 2
constexpr int Excluded = 1012;     // lookup group 204, works as usual
constexpr int TenDaysAway = 1020;  // last worked ten days ago
constexpr int Inactive = 1025;     // status 0
constexpr int ExcludedToo = 1026;  // lookup group 204
constexpr int InactiveToo = 1039;  // status 0
constexpr int LongAway = 1040;     // last worked 400 days ago
constexpr int Scout = 1045;        // the SCOUT user; his last punch of today is voided
}  // namespace demo_worker

struct Dated {
    QDate from;
    int value = 0;
};
// The value of the assignment with the latest start on or before the day; 0 when none.
int valueOn(const std::vector<Dated>& assignments, const QDate& day);

struct DemoShift {
    int shift = 0;
    QTime start;
    QTime finish;
};
DemoShift demoShift(int shift);

struct DemoWorker {
    int employee = 0;
    QString firstName;
    QString lastName;
    QString loginAccount;
    int status = 1;
    bool excluded = false;
    QDate hired;
    std::vector<Dated> teams;
    std::vector<Dated> shifts;
    int defActivity = 0;
    int defStation = 0;
    int defPath = 0;
    std::vector<int> skills;
    double totalHours = 0;
    double totalDays = 0;
    bool hasPhoto = false;
};

// The activities a team books to, and the greenhouses it works in (none: the packhouse).
std::vector<int> teamActivities(int team);
std::vector<int> teamGreenhouses(int team);
constexpr int kPackhouseStation = 108;

std::vector<DemoWorker> makeRoster(DemoContext& context);

// Teams, shifts, employees, workers, assignments, skills, exclusions and photos.
void writeWorkforce(DemoContext& context, const std::vector<DemoWorker>& roster);
