/*
 * Plans clock punches and work intervals in memory, worker by worker and day by day, and then
 * writes them as work_data rows. For each day planWorker makes a DayPlanner, which looks up the
 * shift and team in force and appends either the fixed rows of specialToday or a drawn ordinaryDay
 * to the shared vector. Planning also adds the hours worked to the roster, so it has to run before
 * writeWorkforce for the worker table to include them.
 */
#include "demo/demo_work.h"

#include "demo/demo_calendar.h"
#include "demo/demo_plant.h"

#include <cmath>

namespace {

// Values of timetype; a live punch has 0.
constexpr int kVoided = -11;
constexpr int kInterval = 1;

// The defaults describe the packhouse, which has no greenhouse and no path. randomPlace returns
// them for a crew without greenhouses.
struct Place {
    int greenhouse = 0;
    int phase = 4;
    int path = 0;
    int station = kPackhouseStation;
};

// One stretch of a shift on one activity in one place. Zero seconds marks a stretch that is still
// going on.
struct Segment {
    QDateTime start;
    int seconds = 0;
    int activity = 0;
    Place place;
};

// Plans one worker's rows for one day. It keeps references to the context, the worker and the
// rows, so it must not outlive them; shift and team are looked up once, at construction.
class DayPlanner {
public:
    DayPlanner(DemoContext& context, const DemoWorker& worker, const QDate& day, std::vector<WorkRow>& rows)
        : context_(context),
          worker_(worker),
          day_(day),
          rows_(rows),
          shift_(valueOn(worker.shifts, day)),
          team_(valueOn(worker.teams, day)) {}

    // valueOn gives 0 when no assignment has begun by that day, as for a worker without a shift or
    // one who has not started yet.
    bool assigned() const { return shift_ != 0 && team_ != 0; }

    Place randomPlace() {
        const std::vector<int> houses = teamGreenhouses(team_);
        if (houses.empty()) return {};
        const int house = context_.random.pick(houses);
        std::vector<DemoPath> paths;
        for (const DemoPath& path : pathsOfYear(day_.year(), context_.today.year()))
            if (path.greenhouse == house) paths.push_back(path);
        const DemoPath& path = context_.random.pick(paths);
        return {path.greenhouse, path.phase, path.path, stationOfGreenhouse(path.greenhouse)};
    }

    int randomActivity() {
        const int activity = context_.random.pick(worker_.skills);
        // The default activity also replaces a drawn skill that is inactive, so a skill such as
        // Hand Pollination is never booked. The default itself was picked from active activities
        // only.
        return context_.random.chance(60) || !activityIsActive(activity) ? worker_.defActivity : activity;
    }

    QDateTime at(const QTime& time) const { return QDateTime(day_, time); }

    void punch(const QDateTime& when, int activity, const Place& place, int timetype = 0) {
        // A supervisor's punch is entered an hour after the time it stands for. add drops rows
        // modified after now, so such a punch from the last hour of today does not appear yet.
        const bool bySupervisor = context_.random.chance(8);
        add(when, 0, activity, place, timetype, bySupervisor ? QStringLiteral("SUPER") : QStringLiteral("CLOCK"),
            when.addSecs(bySupervisor ? 3600 : 0));
    }

    void interval(const Segment& segment) {
        // Past intervals come from the nightly run at 04:00, clear of any change of clocks.
        const QDateTime made = segment.start.date() < context_.today
                                   ? QDateTime(segment.start.date().addDays(1), QTime(4, 0))
                                   : segment.start.addSecs(segment.seconds + 60);
        // An interval of today is made a minute after it ends, so add leaves it out while the
        // stretch is still running.
        add(segment.start, segment.seconds, segment.activity, segment.place, kInterval, QStringLiteral("PAYROLL"),
            made);
    }

    // A shift's punches: one at each change of activity and one at the end,
    // sometimes a double tap that the supervisor voided; an interval between
    // each two punches. Most days land on quarter hours.
    void ordinaryDay(bool stillWorking) {
        const bool onQuarters = context_.random.chance(85);
        QDateTime clock = at(demoShift(shift_).start);
        if (onQuarters)
            clock = clock.addSecs(900 * context_.random.between(0, 1));
        else
            clock = clock.addSecs(context_.random.between(-300, 1200));
        const int parts = context_.random.between(1, 3);
        // Both ways give the same span: 30 to 34 quarters are 27000 to 30600 seconds, or 7.5 to
        // 8.5 hours.
        const int total = onQuarters ? 900 * context_.random.between(30, 34) : context_.random.between(27000, 30600);
        std::vector<Segment> segments;
        int left = total;
        for (int part = 1; part <= parts; ++part) {
            int length = left;
            // Each part but the last takes an even share of what is left, and the last takes the
            // remainder, so the parts add up to the total. With 31 quarters in three parts the
            // lengths are 10, 10 and 11 quarters. Off the quarters, 37 seconds are added to the
            // share: 27000 in two parts gives 13537 and 13463.
            if (part < parts)
                length = onQuarters ? 900 * (left / 900 / (parts - part + 1)) : left / (parts - part + 1) + 37;
            segments.push_back({clock, length, part == 1 ? worker_.defActivity : randomActivity(), randomPlace()});
            clock = clock.addSecs(length);
            left -= length;
        }
        // With zero seconds the last segment keeps its opening punch but gets no interval, and the
        // closing punch below is left out too.
        if (stillWorking) segments.back().seconds = 0;
        for (const Segment& segment : segments) {
            punch(segment.start, segment.activity, segment.place);
            if (context_.random.chance(5))
                punch(segment.start.addSecs(context_.random.between(20, 180)), segment.activity, segment.place,
                      kVoided);
            if (segment.seconds > 0) interval(segment);
        }
        if (!stillWorking) punch(clock, segments.back().activity, segments.back().place);
    }

    // Fixed rows of today for the workers whose numbers the documentation names.
    bool specialToday() {
        using namespace demo_worker;
        // Returning true tells planWorker that the day is settled, even if no row was added; false
        // leaves it to ordinaryDay.
        const Place place = randomPlace();
        const int activity = worker_.defActivity;
        switch (worker_.employee) {
        case TwoLiveOneVoided:
            punch(at(QTime(6, 0)), activity, place);
            punch(at(QTime(6, 2, 10)), activity, place, kVoided);
            interval({at(QTime(6, 0)), 14400, activity, place});
            punch(at(QTime(10, 0)), activity, place);
            return true;
        case OnlyVoided: punch(at(QTime(6, 5)), activity, place, kVoided); return true;
        case OffQuarter:
        case OnQuarter: {
            // 27060 seconds are 7 hours 31 minutes, one minute past a quarter hour; 27000 are
            // exactly 30 quarters.
            const int seconds = worker_.employee == OffQuarter ? 27060 : 27000;
            punch(at(QTime(6, 0)), activity, place);
            interval({at(QTime(6, 0)), seconds, activity, place});
            punch(at(QTime(6, 0)).addSecs(seconds), activity, place);
            return true;
        }
        // The later punch is voided, so the one at 6:30 stays the last live punch, with no
        // interval after it.
        case Scout:
            punch(at(QTime(6, 30)), activity, place);
            punch(at(QTime(9, 15)), activity, place, kVoided);
            return true;
        case AbsentToday: return true;
        default: return false;
        }
    }

private:
    void add(const QDateTime& start, int seconds, int activity, const Place& place, int timetype,
             const QString& modifier, const QDateTime& modified) {
        // What is punched or entered after the demo's now has not happened yet; the past is whole.
        if (start.date() >= context_.today && (modified > context_.now || start > context_.now)) return;
        rows_.push_back({worker_.employee, start, seconds, activity, place.greenhouse, place.phase, place.path,
                         place.station, shift_, team_, timetype, modifier, modified});
    }

    DemoContext& context_;
    const DemoWorker& worker_;
    QDate day_;
    std::vector<WorkRow>& rows_;
    int shift_;
    int team_;
};

// Decides whether the worker comes in on a day. The named cases are tested before the general
// rule, so their order matters.
bool worksOn(DemoContext& context, const DemoWorker& worker, const QDate& day) {
    if (worker.status != 1) return false;
    // Before this span the usual rule applies. Within it only the tenth day back is worked, even
    // if that is a Sunday.
    if (worker.employee == demo_worker::TenDaysAway && day >= context.today.addDays(-10))
        return day == context.today.addDays(-10);
    if (worker.employee == demo_worker::LongAway) return false;
    // Today is worked even on a Sunday, and without the chance of a day off.
    if (day == context.today) return true;
    return day.dayOfWeek() != Qt::Sunday && !context.random.chance(8);
}

// Adds the intervals from index from onwards, where this worker's rows begin in the shared vector.
// A day is counted when the date changes, so the rows must be in date order; two intervals on one
// date count as one day.
void addTotals(DemoWorker& worker, const std::vector<WorkRow>& rows, size_t from) {
    QDate lastDay;
    for (size_t i = from; i < rows.size(); ++i) {
        if (rows[i].timetype != kInterval) continue;
        worker.totalHours += rows[i].seconds / 3600.0;
        if (rows[i].starting.date() != lastDay) worker.totalDays += 1;
        lastDay = rows[i].starting.date();
    }
    // Rounds to hundredths: 27060 seconds alone would give 7.52 hours.
    worker.totalHours = std::round(worker.totalHours * 100) / 100;
}

}  // namespace

void planWorker(DemoContext& context, DemoWorker& worker, std::vector<WorkRow>& rows) {
    const size_t first = rows.size();
    // This worker's only work is one day 400 days ago, well outside the usual span; worksOn
    // refuses the later days.
    if (worker.employee == demo_worker::LongAway) {
        DayPlanner planner(context, worker, context.today.addDays(-400), rows);
        planner.ordinaryDay(false);
    }
    // Runs from the oldest day to today, which gives addTotals the date order it needs.
    for (int back = context.scale.days - 1; back >= 0; --back) {
        const QDate day = context.today.addDays(-back);
        DayPlanner planner(context, worker, day, rows);
        if (!planner.assigned() || !worksOn(context, worker, day)) continue;
        if (day == context.today && planner.specialToday()) continue;
        planner.ordinaryDay(day == context.today && context.random.chance(50));
    }
    addTotals(worker, rows, first);
}

std::vector<WorkRow> planWork(DemoContext& context, std::vector<DemoWorker>& roster) {
    std::vector<WorkRow> rows;
    for (DemoWorker& worker : roster) planWorker(context, worker, rows);
    return rows;
}

void writeWork(DemoContext& context, const std::vector<WorkRow>& rows) {
    TableWriter writer(
        context.db, QStringLiteral("work_data"),
        {"employee", "starting",      "start_date", "ending",     "end_date", "fiscal_year", "week_number",
         "duration", "duration_secs", "activity",   "greenhouse", "phase",    "path",        "station",
         "shift",    "team",          "timetype",   "units",      "skill",    "modifier",    "modified"});
    for (const WorkRow& row : rows) {
        // A punch has zero seconds, so it ends at the moment it starts.
        const QDateTime ending = row.starting.addSecs(row.seconds);
        const FiscalWeek week = fiscalWeekOf(row.starting.date());
        writer.add({row.employee,
                    row.starting,
                    row.starting.date(),
                    ending,
                    ending.date(),
                    week.year,
                    week.week,
                    QTime(0, 0).addSecs(row.seconds),
                    row.seconds,
                    row.activity,
                    row.greenhouse,
                    row.phase,
                    row.path,
                    row.station,
                    row.shift,
                    row.team,
                    row.timetype,
                    0.0,
                    1,
                    row.modifier,
                    row.modified});
    }
}
