// A small labour plant around today, written through the test's connection:
// teams 1 to 3 (SUPER sees 1 and 2), two shifts, activities, fiscal weeks,
// greenhouses of this year and last, phases, paths, stations. Workers and
// their rows are added by each test.
#pragma once

#include "labour_rig.h"

#include <QDateTime>

namespace labour_test {

namespace plant {
constexpr int Harvesting = 104, Packing = 107, Retired = 199;  // 199 has status 0
constexpr int DayShift = 1, LateShift = 2;
constexpr int StationGh2 = 2;  // its phase is 3
constexpr int Live = 0, Voided = -11, Interval = 1;
}  // namespace plant

struct WorkRow {
    QDateTime starting;
    int timetype = plant::Live;
    int seconds = 0;
    int activity = plant::Harvesting;
    int greenhouse = 2;
    int phase = 3;
    int path = 201;
    int station = plant::StationGh2;
    QString modifier = QStringLiteral("CLOCK");
};

class LabourPlant {
public:
    explicit LabourPlant(LabourRig& rig);

    QDate today() const { return today_; }
    QDateTime at(int daysBack, int hour, int minute = 0) const;

    // An active worker with a team and a shift from 100 days ago.
    void worker(int employee, int team = 1, int shift = plant::DayShift, int status = 1);
    void team(int employee, const QDate& from, int team);
    void shift(int employee, const QDate& from, int shift);
    void work(int employee, const WorkRow& row);
    void exclude(int employee);

private:
    LabourRig& rig_;
    QDate today_;
};

}  // namespace labour_test
