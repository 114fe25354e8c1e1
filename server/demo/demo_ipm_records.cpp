#include "demo/demo_ipm_records.h"

#include "demo/demo_calendar.h"
#include "demo/demo_ipm_photos.h"
#include "demo/demo_plant.h"
#include "demo/demo_users.h"
#include "wire/reference_code.h"

#include <QVariantMap>

#include <algorithm>
#include <map>

namespace {

constexpr int kWeeks = 12;
// The sticky-card settings of group 207 (demo_ipm_lists.cpp): class, severity,
// scale, status, scope and unit of every card record.
constexpr int kCardClass = 1, kCardSeverity = 1, kCardScale = 3, kCardStatus = 3, kCardScope = 2, kCardUnit = 2;
const std::vector<int> kCardTypes{2, 3, 5, 12};
const std::vector<int> kIssueTypes{1, 2, 3, 4, 5, 6, 7, 8, 12, 15};

// An empty memo or text box is stored as empty text, as the client sends it.
QString empty() { return QStringLiteral(""); }

struct Reporter {
    int employee = 0;
    QString user;
};

// Each names a first and a last row.
const char* const kIssueComments[] = {
    "Colonies on the growing tips, rows %1 to %2.",
    "Adults flying up when the plants are touched, rows %1 and %2.",
    "Silvering on the upper leaves, rows %1 to %2.",
    "Webbing on the lower leaves, rows %1 and %2.",
    "Larvae in the rock wool blocks of rows %1 to %2.",
    "White patches on older leaves, rows %1 to %2, spreading.",
    "Grey mould on the stem wounds after deleafing, rows %1 and %2.",
    "Mines in the middle leaves of rows %1 to %2.",
};
const char* const kResolutions[] = {
    "Released beneficials, rechecked after a week: clean.",
    "Spot treated, rows rechecked: no live stages.",
    "Removed affected leaves, raised ventilation.",
};

QStringList recordColumns() {
    QStringList columns{"ipmid",    "ipmref",   "ipmstamp", "ipmclass",  "ipmtype",    "ipmseverity",
                        "ipmscope", "ipmscale", "ipmzone",  "ipmstatus", "greenhouse", "phase",
                        "path",     "post",     "comments", "resolution"};
    for (int n = 1; n <= 16; ++n) columns << QStringLiteral("data%1").arg(n);
    for (int n = 1; n <= 16; ++n) columns << QStringLiteral("dataunits%1").arg(n);
    columns << QStringList{"reportedemployee", "reportedactivity", "reportedstarting", "bay",     "section",
                           "supervisor",       "variety",          "modified",         "modifier"};
    return columns;
}

class IpmWriter {
public:
    explicit IpmWriter(DemoContext& context)
        : context_(context),
          columns_(recordColumns()),
          records_(context.db, QStringLiteral("ipm_record"), columns_),
          photos_(context.db, QStringLiteral("ipm_photo"), {"photo_id", "photo", "photo_tn", "modified", "modifier"}),
          links_(context.db, QStringLiteral("ipm_photo_link"), {"photo_id", "ipm_id", "modified", "modifier"}) {}

    // The greenhouses of the day's year (last year had one house fewer).
    std::vector<int> greenhouses(const QDate& day) const {
        std::vector<int> houses;
        for (const DemoPath& path : pathsOfYear(day.year(), context_.today.year()))
            if (houses.empty() || houses.back() != path.greenhouse) houses.push_back(path.greenhouse);
        return houses;
    }

    // The location of a round: a path of the house in the day's year, and
    // the codes of the location bar.
    QVariantMap location(int greenhouse, const QDate& day) {
        std::vector<DemoPath> paths;
        for (const DemoPath& path : pathsOfYear(day.year(), context_.today.year()))
            if (path.greenhouse == greenhouse) paths.push_back(path);
        const DemoPath& path = context_.random.pick(paths);
        return {{"greenhouse", greenhouse},
                {"phase", path.phase},
                {"path", path.path},
                {"post", context_.random.between(1, 8)},
                {"bay", context_.random.between(1, 12)},
                {"section", context_.random.between(1, 4)},
                {"supervisor", context_.random.between(1, 4)},
                {"variety", std::min(greenhouse, 6)},
                {"ipmzone", context_.random.between(1, 3)}};
    }

    int addRecord(const Reporter& reporter, const QDateTime& stamp, int activity, QVariantMap values) {
        const int number = ++lastRecord_.try_emplace(reporter.employee, reporter.employee * 100000).first->second;
        values.insert({{"ipmid", number},
                       {"ipmref", QString::fromStdString(MakeReferenceCode(number))},
                       {"ipmstamp", stamp},
                       {"modified", stamp},
                       {"modifier", reporter.user},
                       {"reportedemployee", reporter.employee},
                       {"reportedactivity", activity},
                       {"reportedstarting", QDateTime(stamp.date(), QTime(6, 30))}});
        QVariantList row;
        for (const QString& column : columns_) row << values.value(column);
        records_.add(row);
        return number;
    }

    int addPhoto(const Reporter& reporter, const QDateTime& stamp, bool stickyCard) {
        const int number = ++lastPhoto_.try_emplace(reporter.employee, reporter.employee * 100000).first->second;
        const DemoIpmPhoto picture = ipmPhoto(context_.random, stickyCard);
        photos_.add({number, picture.photo, picture.thumbnail, stamp, reporter.user});
        return number;
    }

    void link(int photo, int record, const Reporter& reporter, const QDateTime& stamp) {
        links_.add({photo, record, stamp, reporter.user});
    }

    DemoRandom& random() { return context_.random; }

private:
    DemoContext& context_;
    QStringList columns_;
    TableWriter records_;
    TableWriter photos_;
    TableWriter links_;
    std::map<int, int> lastRecord_;
    std::map<int, int> lastPhoto_;
};

// Each house's pests rise or fall steadily over the weeks.
int cardCount(DemoRandom& random, int greenhouse, int type, int weeksBack) {
    const int base = (greenhouse * 7 + type * 13) % 40;
    const int trend = (greenhouse + type) % 3 - 1;  // -1, 0 or +1 a week
    return std::clamp(base + trend * 3 * (kWeeks - weeksBack) + random.between(-4, 4), 0, 200);
}

void stickyCardRound(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int weeksBack) {
    DemoRandom& random = writer.random();
    for (const int greenhouse : writer.greenhouses(stamp.date())) {
        if (greenhouse == 1) continue;  // propagation hangs no cards
        const QVariantMap where = writer.location(greenhouse, stamp.date());
        std::vector<int> types = kCardTypes;
        types.erase(types.begin() + random.between(0, int(types.size()) - 1));
        const QString comments =
            random.chance(30) ? QStringLiteral("Cards changed at post %1.").arg(where.value("post").toInt()) : empty();
        const bool photographed = greenhouse == 3 && weeksBack < 6;
        const int photo = photographed ? writer.addPhoto(reporter, stamp, true) : 0;
        for (const int type : types) {
            QVariantMap values = where;
            values.insert({{"ipmclass", kCardClass},
                           {"ipmtype", type},
                           {"ipmseverity", kCardSeverity},
                           {"ipmscope", kCardScope},
                           {"ipmscale", kCardScale},
                           {"ipmstatus", kCardStatus},
                           {"comments", comments},
                           {"resolution", empty()},
                           {"data1", cardCount(random, greenhouse, type, weeksBack)},
                           {"dataunits1", kCardUnit}});
            const int record = writer.addRecord(reporter, stamp, demo_activity::StickyCards, values);
            if (photo) writer.link(photo, record, reporter, stamp);
        }
    }
}

void issue(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int daysOld) {
    DemoRandom& random = writer.random();
    QVariantMap values = writer.location(random.pick(writer.greenhouses(stamp.date())), stamp.date());
    const int type = random.pick(kIssueTypes);
    const int row = random.between(1, 40);
    const bool resolved = random.chance(daysOld > 21 ? 80 : 25);
    values.insert({{"ipmclass", type == 6 || type == 7 ? 2 : 1},
                   {"ipmtype", type},
                   {"ipmseverity", random.between(1, 4)},
                   {"ipmscope", random.between(1, 3)},
                   {"ipmscale", random.between(1, 4)},
                   {"ipmstatus", resolved ? 4 : random.between(1, 3)},
                   {"comments", QString::fromLatin1(kIssueComments[type % 8]).arg(row).arg(row + random.between(1, 4))},
                   {"resolution", resolved ? QString::fromLatin1(kResolutions[random.between(0, 2)]) : empty()}});
    const QVariantList measures{random.between(1, 60),           20,
                                random.between(20, 80),          0,
                                random.between(180, 280) / 10.0, double(random.between(55, 90)),
                                random.between(20, 35) / 10.0,   random.between(55, 65) / 10.0,
                                random.between(0, 30),           random.between(0, 20),
                                random.between(0, 50),           random.between(0, 10)};
    for (int n = 1; n <= 12; ++n) values.insert(QStringLiteral("data%1").arg(n), measures[n - 1]);
    for (const auto& [n, unit] : std::vector<std::pair<int, int>>{{1, 1}, {5, 4}, {6, 5}, {7, 6}, {8, 7}})
        values.insert(QStringLiteral("dataunits%1").arg(n), unit);
    if (random.chance(60)) values.insert("data13", stamp.date().addDays(-random.between(0, 10)));
    if (!resolved) values.insert("data14", stamp.date().addDays(7));
    values.insert("data15", random.chance(40) ? QStringLiteral("Biological control") : empty());
    values.insert("data16", empty());
    const int record = writer.addRecord(reporter, stamp, demo_activity::Scouting, values);
    if (random.chance(50)) writer.link(writer.addPhoto(reporter, stamp, false), record, reporter, stamp);
}

// The scouting team's other active worker, for records of a second scout.
Reporter seasonalScout(const std::vector<DemoWorker>& roster, const Reporter& fallback) {
    for (const DemoWorker& worker : roster)
        if (worker.employee != demo_worker::Scout && worker.status == 1 && !worker.teams.empty() &&
            worker.teams.front().value == 4)
            return {worker.employee, QStringLiteral("SEASONAL")};
    return fallback;
}

}  // namespace

void writeIpmRecords(DemoContext& context, const std::vector<DemoWorker>& roster) {
    const Reporter scout{demo_worker::Scout, QStringLiteral("SCOUT")};
    const Reporter super{kSupervisorEmployee, QStringLiteral("SUPER")};
    const Reporter seasonal = seasonalScout(roster, scout);
    const std::vector<Reporter> finders{scout, scout, super, seasonal};
    IpmWriter writer(context);
    for (int weeksBack = kWeeks - 1; weeksBack >= 0; --weeksBack) {
        // The weekly card change; today's round is done by the scout early this morning.
        const int daysBack = weeksBack == 0 ? 0 : 7 * weeksBack - 1;
        const Reporter& cards = weeksBack % 4 == 2 ? super : weeksBack % 3 == 1 ? seasonal : scout;
        stickyCardRound(writer, cards, QDateTime(context.today.addDays(-daysBack), QTime(7, 10)), weeksBack);
        for (int found = context.random.between(1, 3); found > 0; --found) {
            const int daysOld = std::max(0, 7 * weeksBack - context.random.between(0, 6));
            const Reporter& by = context.random.pick(finders);
            const QTime at(context.random.between(9, 15), context.random.between(0, 59));
            issue(writer, by, QDateTime(context.today.addDays(-daysOld), at), daysOld);
        }
    }
}
