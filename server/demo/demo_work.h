#pragma once

#include "demo/demo_workforce.h"

#include <QDateTime>

struct WorkRow {
    int employee = 0;
    QDateTime starting;
    int seconds = 0;
    int activity = 0;
    int greenhouse = 0;
    int phase = 0;
    int path = 0;
    int station = 0;
    int shift = 0;
    int team = 0;
    int timetype = 0;
    QString modifier;
    QDateTime modified;
};

constexpr int kDemoDays = 40;

// Clock punches (live and voided) and the work intervals made from them, over
// the last 40 days; the roster's totals grow by what was worked.
std::vector<WorkRow> planWork(DemoContext& context, std::vector<DemoWorker>& roster);

void writeWork(DemoContext& context, const std::vector<WorkRow>& rows);
