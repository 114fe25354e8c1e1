#pragma once

#include "demo/demo_context.h"

// The demo's fiscal weeks run Monday to Sunday and are cut at the ends of the
// calendar year, so the fiscal year of a day is always its calendar year.
struct FiscalWeek {
    int year = 0;
    int week = 0;
    QDate start;
    QDate end;
};
FiscalWeek fiscalWeekOf(const QDate& day);

struct DemoPath {
    int path = 0;
    int greenhouse = 0;
    int phase = 0;
};
// The paths of a fiscal year; the demo keeps them the same every week.
std::vector<DemoPath> pathsOfYear(int year, int thisYear);

// The time clock at the door of a greenhouse.
int stationOfGreenhouse(int greenhouse);

// Fiscal weeks of last year, this year and the start of next year; the
// greenhouses, phases and weekly paths of last year and this year.
void writeCalendar(DemoContext& context);
