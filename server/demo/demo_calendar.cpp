/*
 * Fills the calendar and layout tables of the demo database: fiscal weeks, greenhouses, phases and
 * the paths of each week. writeCalendar runs the three writers, which start
 * context.scale.yearsBack years before today's year. They step from the end of one week to the day
 * after it, and rely on fiscalWeekOf giving weeks without gaps or overlaps. Years before the
 * current one have fewer greenhouses, so the paths built from them differ too.
 */
#include "demo/demo_calendar.h"

#include <algorithm>

namespace {

struct PhaseRow {
    int phase;
    const char* shortName;
    const char* longName;
};
const PhaseRow kPhases[] = {
    {1, "PROP", "Propagation"}, {2, "PLANT", "Planting"},  {3, "GROW", "Growing"},
    {4, "HARV", "Harvest"},     {5, "CLEAN", "Clean-out"},
};

const char* const kGreenhouseNames[] = {
    "Greenhouse 1 - Propagation", "Greenhouse 2 - Tomatoes North", "Greenhouse 3 - Tomatoes South",
    "Greenhouse 4 - Cucumbers",   "Greenhouse 5 - Peppers",        "Greenhouse 6 - Lettuce Range",
};
constexpr int kPathsPerGreenhouse = 4;

// Earlier years have no greenhouse 6. The result must stay within the entries of kGreenhouseNames,
// which greenhouseName indexes from 1.
int greenhousesOfYear(int year, int thisYear) { return year < thisYear ? 5 : 6; }

QString greenhouseName(int greenhouse, int year, int thisYear) {
    // Last year's third house still grew cucumbers: the name shows which year a row is from.
    if (year < thisYear && greenhouse == 3) return QStringLiteral("Greenhouse 3 - Cucumbers (old)");
    return QString::fromLatin1(kGreenhouseNames[greenhouse - 1]);
}

int phaseOfPath(int greenhouse, int slot) {
    if (greenhouse == 1) return slot == 1 ? 1 : 2;
    return slot == 4 ? 4 : 3;
}

void writePeriods(DemoContext& context) {
    TableWriter periods(context.db, QStringLiteral("period"),
                        {"category", "start_date", "end_date", "fiscal_year", "week_number"});
    const int year = context.today.year();
    const QDate last(year + 1, 1, 31);
    // The week that holds 31 January is still written whole, so the last period can end in early
    // February.
    for (QDate day(year - context.scale.yearsBack, 1, 1); day <= last;) {
        const FiscalWeek week = fiscalWeekOf(day);
        periods.add({QStringLiteral("WKS"), week.start, week.end, week.year, week.week});
        // Weeks are cut at 31 December, so this step lands on 1 January and starts week 1 of the
        // next year.
        day = week.end.addDays(1);
    }
}

void writeGreenhouses(DemoContext& context) {
    const int thisYear = context.today.year();
    TableWriter greenhouses(context.db, QStringLiteral("greenhouse"),
                            {"fiscal_year", "greenhouse", "short_name", "long_name"});
    for (int year = thisYear - context.scale.yearsBack; year <= thisYear; ++year)
        for (int gh = 1; gh <= greenhousesOfYear(year, thisYear); ++gh)
            greenhouses.add({year, gh, QStringLiteral("GH%1").arg(gh), greenhouseName(gh, year, thisYear)});

    TableWriter phases(context.db, QStringLiteral("phase"), {"phase", "short_name", "long_name"});
    for (const PhaseRow& row : kPhases)
        phases.add({row.phase, QString::fromLatin1(row.shortName), QString::fromLatin1(row.longName)});
}

void writePaths(DemoContext& context) {
    TableWriter paths(context.db, QStringLiteral("path"),
                      {"fiscal_year", "week_number", "path", "name", "greenhouse", "phase"});
    const int thisYear = context.today.year();
    for (int year = thisYear - context.scale.yearsBack; year <= thisYear; ++year) {
        const std::vector<DemoPath> yearPaths = pathsOfYear(year, thisYear);
        // Each week gets its own copy of the paths: 24 rows with six greenhouses, 20 with five.
        for (QDate day(year, 1, 1); day.year() == year;) {
            const FiscalWeek week = fiscalWeekOf(day);
            for (const DemoPath& path : yearPaths)
                paths.add(
                    {year, week.week, path.path,
                     QStringLiteral("GH%1 Path %2").arg(path.greenhouse).arg(path.path % 100, 2, 10, QLatin1Char('0')),
                     path.greenhouse, path.phase});
            day = week.end.addDays(1);
        }
    }
}

}  // namespace

FiscalWeek fiscalWeekOf(const QDate& day) {
    const QDate newYear(day.year(), 1, 1);
    const QDate yearEnd(day.year(), 12, 31);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a year that starts on a Sunday has a
    // week 1 of one day.
    const QDate firstSunday = newYear.addDays(7 - newYear.dayOfWeek());
    FiscalWeek week;
    week.year = day.year();
    if (day <= firstSunday) {
        week.week = 1;
        week.start = newYear;
        week.end = firstSunday;
        return week;
    }
    // The minus 1 keeps a Sunday in the week it closes. With the first Sunday on the 5th, the 12th
    // gives (7 - 1) / 7 = 0 and week 2, the 13th gives (8 - 1) / 7 = 1 and week 3.
    const int fullWeeks = int((firstSunday.daysTo(day) - 1) / 7);
    week.week = 2 + fullWeeks;
    week.start = firstSunday.addDays(1 + 7 * fullWeeks);
    week.end = std::min(week.start.addDays(6), yearEnd);
    return week;
}

// A path number is greenhouse * 100 + slot: slot 4 of greenhouse 3 is 304, which writePaths names
// "GH3 Path 04" by taking % 100.
std::vector<DemoPath> pathsOfYear(int year, int thisYear) {
    std::vector<DemoPath> paths;
    for (int gh = 1; gh <= greenhousesOfYear(year, thisYear); ++gh)
        for (int slot = 1; slot <= kPathsPerGreenhouse; ++slot)
            paths.push_back({gh * 100 + slot, gh, phaseOfPath(gh, slot)});
    return paths;
}

int stationOfGreenhouse(int greenhouse) { return 100 + greenhouse; }

void writeCalendar(DemoContext& context) {
    writePeriods(context);
    writeGreenhouses(context);
    writePaths(context);
}
