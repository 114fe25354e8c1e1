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

// Clock punches (live and voided) and the work intervals made from them, over
// the scale's days up to today; the worker's totals grow by what was worked.
void planWorker(DemoContext& context, DemoWorker& worker, std::vector<WorkRow>& rows);
std::vector<WorkRow> planWork(DemoContext& context, std::vector<DemoWorker>& roster);

void writeWork(DemoContext& context, const std::vector<WorkRow>& rows);
