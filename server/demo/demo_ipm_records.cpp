/*
 * Fills the IPM tables with twelve weeks of generated records that end today. writeIpmRecords()
 * writes the action levels, then walks from the oldest week to the newest and calls a function for
 * each kind of record: card round, scouting, mapping and maintenance, application, issue. These
 * build a map of column values and hand it to IpmWriter, which numbers it, adds the reporter's
 * fields and writes the row; photos, links, resolutions and covered paths go to their own tables.
 * They share the context's random generator, so an added, removed or moved draw changes what is
 * generated after it.
 */
#include "demo/demo_ipm_records.h"

#include "demo/demo_calendar.h"
#include "demo/demo_ipm_photos.h"
#include "demo/demo_plant.h"
#include "demo/demo_users.h"
#include "wire/reference_code.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// weeksBack counts down from kWeeks - 1, the oldest week, to 0, which is today.
constexpr int kWeeks = 12;
// The sticky-card settings of group 207 (demo_ipm_lists.cpp): class, severity,
// scale, status, scope and unit of every card record.
constexpr int kCardClass = 1, kCardSeverity = 1, kCardScale = 3, kCardStatus = 3, kCardScope = 2, kCardUnit = 2;
// Card places: every path of a house by every fourth bay, one post each.
const std::vector<int> kCardBays{2, 6, 10};
constexpr int kThrips = 3, kWhitefly = 2, kPowderyMildew = 6;
// The hot spot of Thrips in house 2 moves one bay a week or so along its middle paths.
constexpr int kHotHouse = 2;
// Whitefly built up on house 3's first two paths until it was sprayed five weeks back.
constexpr int kSprayedHouse = 3, kSprayedWeeksBack = 5;
// House 5's cards were not read one week: the charts show a gap there.
constexpr int kUnreadHouse = 5, kUnreadWeeksBack = 7;
// House 6 notes the day each card was hung, two days after the last reading.
constexpr int kHangingNotedHouse = 6;

// Runs in a straight line from bay 2 at weeksBack 11 to bay 11 today. At weeksBack 5 the centre is
// 2 + 6 * 9 / 11, about bay 6.9.
double hotSpotCenter(int weeksBack) { return 2.0 + (kWeeks - 1 - weeksBack) * 9.0 / (kWeeks - 1); }

// The count per card per day of a pest at a place.
double pressure(int greenhouse, int path, int bay, int type, int weeksBack) {
    // The base rate depends only on house and type and lies between 0.3 and 2.25. Thrips (3) in
    // house 2 give 14 + 39 = 53, 53 % 40 = 13, so 0.3 + 13 / 20.0 = 0.95.
    double rate = 0.3 + ((greenhouse * 7 + type * 13) % 40) / 20.0;
    // The remainder less one is -1, 0 or 1, so a pest falls, stays level or rises in a house by 5
    // % of its base a week. By today the factor has reached 0.4, 1 or 1.6.
    rate *= 1.0 + ((greenhouse + type) % 3 - 1) * 0.05 * (kWeeks - weeksBack);
    // The last two digits number the path within its house: 203 gives slot 3.
    const int slot = path % 100;
    if (greenhouse == kHotHouse && type == kThrips) {
        // The peak lies between slots 2 and 3. At the centre's own bay these two paths gain 5.5 *
        // exp(-0.25 / 1.5), about 4.7 a day, while slots 1 and 4 gain about 1.2.
        const double along = bay - hotSpotCenter(weeksBack), across = slot - 2.5;
        rate += 5.5 * std::exp(-(along * along) / 8.0 - (across * across) / 1.5);
    }
    // On path 301 the rate climbs to 0.65 * 1.35 + 1.2 * 7, about 9.3, at weeksBack 5. A week
    // later it is down to 0.91 * 0.25, about 0.23, and by today it has crept back to 1.04 * 0.73,
    // about 0.76.
    if (greenhouse == kSprayedHouse && type == kWhitefly && slot <= 2) {
        // The round of the spraying week was read the day before the spray.
        if (weeksBack >= kSprayedWeeksBack) rate += 1.2 * (kWeeks - weeksBack);
        else rate *= 0.25 + 0.12 * (kSprayedWeeksBack - 1 - weeksBack);
    }
    return std::max(0.0, rate);
}
const std::vector<int> kIssueTypes{1, 2, 3, 4, 5, 6, 7, 8, 12, 15};

// An empty memo or text box is stored as empty text, as the client sends it.
QString empty() { return QStringLiteral(""); }

// The employee number decides the range a record is numbered in; the user name is stored as its
// modifier.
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

// addRecord() builds its rows in this order and looks up only these names, so a value set under a
// key that is not listed here is dropped without an error.
QStringList recordColumns() {
    QStringList columns{"ipmid",    "ipmref",   "ipmstamp", "ipmclass",  "ipmtype",    "ipmseverity",
                        "ipmscope", "ipmscale", "ipmzone",  "ipmstatus", "greenhouse", "phase",
                        "path",     "post",     "comments", "resolution"};
    for (int n = 1; n <= 16; ++n) columns << QStringLiteral("data%1").arg(n);
    for (int n = 1; n <= 16; ++n) columns << QStringLiteral("dataunits%1").arg(n);
    columns << QStringList{"reportedemployee", "reportedactivity", "reportedstarting", "bay",     "section",
                           "supervisor",       "variety",          "modified",         "modifier",
                           "ipmtemplate"};
    return columns;
}

// Holds the writers of the record tables and the running numbers of records and photos. One
// instance has to serve the whole run, because a second one would start each reporter's numbers
// again and repeat them. columns_ must stay declared before records_: members are initialised in
// order of declaration, and records_ takes the list.
class IpmWriter {
public:
    explicit IpmWriter(DemoContext& context)
        : context_(context),
          columns_(recordColumns()),
          records_(context.db, QStringLiteral("ipm_record"), columns_),
          photos_(context.db, QStringLiteral("ipm_photo"), {"photo_id", "photo", "photo_tn", "modified", "modifier"}),
          links_(context.db, QStringLiteral("ipm_photo_link"), {"photo_id", "ipm_id", "modified", "modifier"}),
          resolutions_(context.db, QStringLiteral("ipm_resolution"), {"ipmid", "resolution", "resolved", "resolver"}),
          places_(context.db, QStringLiteral("ipm_record_place"),
                  {"ipm_id", "greenhouse", "path", "bay", "modified", "modifier"}) {}

    // A house of the day's year past propagation (house 1).
    int cropHouse(const QDate& day) {
        // Index 0 is house 1, so the draw starts at 1. The year needs at least two houses.
        const std::vector<int> houses = greenhouses(day);
        return houses[std::size_t(context_.random.between(1, int(houses.size()) - 1))];
    }

    // The year of the day decides the layout, so a round that falls before New Year gets last
    // year's paths. A house that did not exist then gives an empty list, from which callers must
    // not pick.
    std::vector<DemoPath> paths(int greenhouse, const QDate& day) const {
        std::vector<DemoPath> paths;
        for (const DemoPath& path : pathsOfYear(day.year(), context_.today.year()))
            if (path.greenhouse == greenhouse) paths.push_back(path);
        return paths;
    }

    // The codes of one place, as the location bar gives them.
    QVariantMap place(const DemoPath& path, int bay, int post) {
        // Section, supervisor and zone are drawn anew on each call, so records of the same spot
        // can differ in them. The variety follows the house number up to 6, which gives house 2
        // the variety that has its own Thrips levels.
        return {{"greenhouse", path.greenhouse},
                {"phase", path.phase},
                {"path", path.path},
                {"post", post},
                {"bay", bay},
                {"section", context_.random.between(1, 4)},
                {"supervisor", context_.random.between(1, 4)},
                {"variety", std::min(path.greenhouse, 6)},
                {"ipmzone", context_.random.between(1, 3)}};
    }

    // Who resolved a record and when, as a resolution on the tablet stores it.
    void resolved(int record, const QString& resolution, const QDateTime& when) {
        // The resolver is SUPER, whoever reported the record.
        resolutions_.add({record, resolution, when, QStringLiteral("SUPER")});
    }

    // Adds one row for a path that an application covers. The bay is 0, as in the application's
    // own record.
    void covered(int record, int greenhouse, int path, const Reporter& reporter, const QDateTime& stamp) {
        places_.add({record, greenhouse, path, 0, stamp, reporter.user});
    }

    // The greenhouses of the day's year (last year had one house fewer).
    std::vector<int> greenhouses(const QDate& day) const {
        std::vector<int> houses;
        // Only neighbouring repeats are skipped, so this relies on pathsOfYear() listing the paths
        // of a house together.
        for (const DemoPath& path : pathsOfYear(day.year(), context_.today.year()))
            if (houses.empty() || houses.back() != path.greenhouse) houses.push_back(path.greenhouse);
        return houses;
    }

    // The location of a round: a path of the house in the day's year, and
    // the codes of the location bar.
    QVariantMap location(int greenhouse, const QDate& day) {
        const DemoPath path = context_.random.pick(paths(greenhouse, day));
        return place(path, context_.random.between(1, 12), context_.random.between(1, 8));
    }

    int addRecord(const Reporter& reporter, const QDateTime& stamp, int activity, QVariantMap values) {
        // try_emplace() sets the start value on a reporter's first record only and otherwise finds
        // the last number used. Employee 1001 thus gets 100100001, then 100100002. A range holds
        // 99999 numbers before it runs into that of the next employee.
        const int number = ++lastRecord_.try_emplace(reporter.employee, reporter.employee * 100000).first->second;
        // Inserting a map replaces keys that are already there, so these fields win over whatever
        // the caller has set for them.
        values.insert({{"ipmid", number},
                       {"ipmref", QString::fromStdString(MakeReferenceCode(number))},
                       {"ipmstamp", stamp},
                       {"modified", stamp},
                       {"modifier", reporter.user},
                       {"reportedemployee", reporter.employee},
                       {"reportedactivity", activity},
                       {"reportedstarting", QDateTime(stamp.date(), QTime(6, 30))}});
        QVariantList row;
        // A column the caller left out yields an invalid QVariant, which keeps the row as long as
        // the column list.
        for (const QString& column : columns_) row << values.value(column);
        records_.add(row);
        return number;
    }

    int addPhoto(const Reporter& reporter, const QDateTime& stamp, bool stickyCard) {
        // Photos are counted apart from records, so a photo and a record of one reporter can bear
        // the same number.
        const int number = ++lastPhoto_.try_emplace(reporter.employee, reporter.employee * 100000).first->second;
        const DemoIpmPhoto picture = ipmPhoto(context_.random, stickyCard);
        photos_.add({number, picture.photo, picture.thumbnail, stamp, reporter.user});
        return number;
    }

    // A photo can belong to several records: stickyCardRound() links one picture to all the
    // records of a card.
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
    TableWriter resolutions_;
    TableWriter places_;
    std::map<int, int> lastRecord_;
    std::map<int, int> lastPhoto_;
};

// The demo's action levels; house 2's cherry crop (variety 2) has lower Thrips levels.
struct Level {
    int type;
    int variety;
    double yellow;
    double red;
};
// Levels are in counts per card per day, the unit of pressure(). Variety 0 applies to varieties
// without a row of their own.
const Level kLevels[] = {{kWhitefly, 0, 3, 6}, {kThrips, 0, 2, 4}, {kThrips, 2, 1.5, 3}, {5, 0, 2, 5}, {12, 0, 3, 6}};

// A row for the exact variety wins wherever it stands in the table, and a variety 0 row counts
// only while nothing has been found. Thrips give 3 for variety 2 and 4 for the others. A type
// without a row gives 0, which any rate would reach, so a pest counted on the cards needs a level.
double redLevel(int type, int variety) {
    double red = 0;
    for (const Level& level : kLevels)
        if (level.type == type && (level.variety == variety || (level.variety == 0 && red == 0))) red = level.red;
    return red;
}

void writeLevels(DemoContext& context) {
    TableWriter levels(context.db, QStringLiteral("ipm_threshold"),
                       {"ipmtype", "variety", "yellow", "red", "modified", "modifier"});
    // 120 days back lies before the earliest record, which can be 77 days old.
    const QDateTime set(context.today.addDays(-120), QTime(8, 0));
    for (const Level& level : kLevels)
        levels.add({level.type, level.variety, level.yellow, level.red, set, QStringLiteral("SUPER")});
}

// One round of every house's cards, `days` after the round before. Older
// counts over red were followed up: resolved, by the supervisor.
void stickyCardRound(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int weeksBack, int days) {
    DemoRandom& random = writer.random();
    for (const int greenhouse : writer.greenhouses(stamp.date())) {
        if (greenhouse == 1) continue;  // propagation hangs no cards
        if (greenhouse == kUnreadHouse && weeksBack == kUnreadWeeksBack) continue;
        // In the week after the missed reading, house 5's cards have hung since the round before
        // that: 7 + 7 = 14 days.
        const int sinceLast = greenhouse == kUnreadHouse && weeksBack == kUnreadWeeksBack - 1 ? days + 7 : days;
        const bool hangingNoted = greenhouse == kHangingNotedHouse;
        // Cards hung two days after the last reading have caught insects for 5 days in a normal
        // week and for 4 in today's round, which comes 6 days after the one before.
        const int exposed = hangingNoted ? sinceLast - 2 : sinceLast;
        const bool photographed = greenhouse == 3 && weeksBack < 6;
        // One picture is made for the whole house and round; 0 means that there is none to link.
        int photo = photographed ? writer.addPhoto(reporter, stamp, true) : 0;
        int post = 0;
        for (const DemoPath& path : writer.paths(greenhouse, stamp.date()))
            for (const int bay : kCardBays) {
                // Posts are numbered through the house, three to a path: bay 6 of the second path
                // is post 5.
                const QVariantMap where = writer.place(path, bay, ++post);
                const QString comments =
                    random.chance(8) ? QStringLiteral("Card torn, replaced at post %1.").arg(post) : empty();
                // Every card gives three records, for Whitefly, Thrips and either type 5 or type
                // 12. The draw is made once a card, so the third type varies from card to card.
                for (const int type : {kWhitefly, kThrips, random.chance(50) ? 5 : 12}) {
                    const double rate = pressure(greenhouse, path.path, bay, type, weeksBack);
                    // The test uses the computed rate, not the stored count with its random shift.
                    // Cards of the last six rounds stay without a follow-up even when they are
                    // over red.
                    const bool followedUp = weeksBack >= 6 && rate >= redLevel(type, where.value("variety").toInt());
                    const QString resolution =
                        !followedUp ? empty()
                        : type == kThrips ? QStringLiteral("Released predatory mites; rechecked a week later.")
                                          : QStringLiteral("Sprayed with the next round, see the Application record.");
                    QVariantMap values = where;
                    // data1 is the count over the whole exposure, shifted by up to one and kept
                    // from going below zero. A rate of 9.28 over 7 days gives 65, stored as 64 to
                    // 66. The status stays 3 even for cards that were followed up.
                    values.insert({{"ipmclass", kCardClass},
                                   {"ipmtype", type},
                                   {"ipmseverity", kCardSeverity},
                                   {"ipmscope", kCardScope},
                                   {"ipmscale", kCardScale},
                                   {"ipmstatus", kCardStatus},
                                   {"comments", comments},
                                   {"resolution", resolution},
                                   {"data1", std::max(0, int(std::lround(rate * exposed)) + random.between(-1, 1))},
                                   {"dataunits1", kCardUnit}});
                    // data13 is the day of hanging. It goes back by the same number of days as the
                    // count covers, so count and date agree.
                    if (hangingNoted)
                        values.insert({{"ipmtemplate", 2}, {"data13", stamp.date().addDays(-exposed)}});
                    const int record = writer.addRecord(reporter, stamp, demo_activity::StickyCards, values);
                    if (photo) writer.link(photo, record, reporter, stamp);
                    if (followedUp) writer.resolved(record, resolution, stamp.addDays(1));
                }
                photo = 0;  // the picture is of the first card
            }
    }
}

// Scouting: a path of a house sampled, the pests found in some of the nine cells.
void scoutingRound(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int daysOld) {
    DemoRandom& random = writer.random();
    const DemoPath path = random.pick(writer.paths(writer.cropHouse(stamp.date()), stamp.date()));
    // Each cell is drawn by itself with a chance of 40, so a round can yield several records, all
    // on the same path, or none.
    for (int cell = 1; cell <= 9; ++cell) {
        if (!random.chance(40)) continue;
        QVariantMap values = writer.place(path, random.between(1, 12), random.between(1, 8));
        // Rounds lie 7 * weeksBack - 1 days back: at 13 days the findings are still open, at 20
        // they are resolved. The resolution three days after the round therefore stays in the
        // past.
        const bool resolved = daysOld > 14;
        values.insert({{"ipmtemplate", 3},
                       {"ipmclass", 1},
                       {"ipmtype", random.pick(std::vector<int>{1, 2, 3, 4, 8})},
                       {"ipmseverity", random.between(1, 3)},
                       {"ipmscope", 1},
                       {"ipmscale", 1},
                       {"ipmstatus", resolved ? 4 : 3},
                       {"comments", QStringLiteral("100 plants sampled on %1.").arg(path.path)},
                       {"resolution", resolved ? QStringLiteral("Checked again: below the action level.") : empty()},
                       {"data1", random.between(1, 14)},
                       {"data2", cell},
                       {"data3", 100},
                       {"dataunits1", 1}});
        const int record = writer.addRecord(reporter, stamp, demo_activity::Scouting, values);
        // addRecord() took a copy of the map, so the text can be read from it again and is the
        // same in both tables.
        if (resolved) writer.resolved(record, values.value("resolution").toString(), stamp.addDays(3));
    }
}

const char* const kMaintenance[] = {
    "Replaced the sticky card holders of the path.",
    "Repaired the insect screen of a roof vent.",
    "Cleared weeds along the outside wall.",
};

// Mapping (powdery mildew in house 4) and maintenance, now and then.
void otherTemplates(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int weeksBack) {
    DemoRandom& random = writer.random();
    // As the caller leaves out week 0, mapping falls in weeks 2, 4, 6, 8 and 10, and only that of
    // week 2 is still open.
    if (weeksBack % 2 == 0) {
        const DemoPath path = random.pick(writer.paths(4, stamp.date()));
        // Starting at bay 8 at the latest, with up to four bays added, the mapped stretch ends at
        // bay 12 or before.
        const int from = random.between(1, 8);
        QVariantMap values = writer.place(path, from, random.between(1, 8));
        const bool resolved = weeksBack >= 4;
        values.insert({{"ipmtemplate", 4},
                       {"ipmclass", 2},
                       {"ipmtype", kPowderyMildew},
                       {"ipmseverity", random.between(2, 3)},
                       {"ipmscope", 2},
                       {"ipmscale", 3},
                       {"ipmstatus", resolved ? 4 : 1},
                       {"comments", QStringLiteral("Mildew mapped on path %1, bays %2 to %3.")
                                        .arg(path.path)
                                        .arg(from)
                                        .arg(from + random.between(1, 4))},
                       {"resolution", resolved ? QStringLiteral("Sulphur burners on; no new patches.") : empty()},
                       {"data1", random.between(5, 60)},
                       {"dataunits1", 1}});
        const int record = writer.addRecord(reporter, stamp.addSecs(3600), demo_activity::Scouting, values);
        if (random.chance(50)) writer.link(writer.addPhoto(reporter, stamp, false), record, reporter, stamp);
        if (resolved) writer.resolved(record, values.value("resolution").toString(), stamp.addDays(2));
    }
    // Maintenance falls in weeks 1, 4, 7 and 10, and only that of week 1 is still open.
    if (weeksBack % 3 == 1) {
        QVariantMap values = writer.location(writer.cropHouse(stamp.date()), stamp.date());
        const bool resolved = weeksBack >= 3;
        values.insert({{"ipmtemplate", 5},
                       {"ipmclass", 3},
                       {"ipmstatus", resolved ? 4 : 1},
                       {"comments", empty()},
                       {"resolution", resolved ? QStringLiteral("Done.") : empty()},
                       {"data15", QString::fromLatin1(kMaintenance[random.between(0, 2)])}});
        const int record = writer.addRecord(reporter, stamp.addSecs(7200), demo_activity::Maintenance, values);
        if (resolved) writer.resolved(record, QStringLiteral("Done."), stamp.addDays(1));
    }
}

// One treatment as application() stores it: rate and unit go to data5 and dataunits5, product to
// data15 and method to data16. paths holds full path numbers, such as 301, and must not be empty,
// since its first entry becomes the path of the record.
struct Spray {
    int greenhouse;
    std::vector<int> paths;
    int type;
    const char* product;
    double rate;
    int unit;
    const char* method;
    const char* comments;
};

// Writes one record for the whole treatment and one ipm_record_place row for each path. The spray
// on 301 and 302 gives a record on path 301 and two place rows.
void application(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, const Spray& spray) {
    const DemoPath first = writer.paths(spray.greenhouse, stamp.date()).front();
    // The house's first path supplies the common codes; path and bay are then replaced by those of
    // the treatment.
    QVariantMap values = writer.place(first, 0, 0);
    values.insert({{"ipmtemplate", 6},
                   {"ipmclass", 1},
                   {"ipmtype", spray.type},
                   {"ipmstatus", 2},
                   {"path", spray.paths.front()},
                   {"bay", 0},
                   {"comments", QString::fromLatin1(spray.comments)},
                   {"resolution", empty()},
                   {"data5", spray.rate},
                   {"dataunits5", spray.unit},
                   {"data13", stamp.date()},
                   {"data15", QString::fromLatin1(spray.product)},
                   {"data16", QString::fromLatin1(spray.method)}});
    const int record = writer.addRecord(reporter, stamp, demo_activity::Spraying, values);
    for (const int path : spray.paths) writer.covered(record, spray.greenhouse, path, reporter, stamp);
}

void issue(IpmWriter& writer, const Reporter& reporter, const QDateTime& stamp, int daysOld) {
    DemoRandom& random = writer.random();
    // Unlike scouting, this draws from all houses, propagation included.
    QVariantMap values = writer.location(random.pick(writer.greenhouses(stamp.date())), stamp.date());
    const int type = random.pick(kIssueTypes);
    const int row = random.between(1, 40);
    // Issues older than three weeks are mostly resolved, newer ones mostly open.
    const bool resolved = random.chance(daysOld > 21 ? 80 : 25);
    values.insert({{"ipmclass", type == 6 || type == 7 ? 2 : 1},
                   {"ipmtype", type},
                   {"ipmseverity", random.between(1, 4)},
                   {"ipmscope", random.between(1, 3)},
                   {"ipmscale", random.between(1, 4)},
                   {"ipmstatus", resolved ? 4 : random.between(1, 3)},
                   {"comments", QString::fromLatin1(kIssueComments[type % 8]).arg(row).arg(row + random.between(1, 4))},
                   {"resolution", resolved ? QString::fromLatin1(kResolutions[random.between(0, 2)]) : empty()}});
    // The values for data1 to data12, in that order. Dividing by 10.0 gives one decimal, so 180 to
    // 280 becomes 18.0 to 28.0. The loop below needs exactly twelve entries.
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
    // Only open issues carry this date, a week after the finding. On an issue that has been open
    // for longer it lies in the past.
    if (!resolved) values.insert("data14", stamp.date().addDays(7));
    values.insert("data15", random.chance(40) ? QStringLiteral("Biological control") : empty());
    values.insert("data16", empty());
    const int record = writer.addRecord(reporter, stamp, demo_activity::Scouting, values);
    if (random.chance(50)) writer.link(writer.addPhoto(reporter, stamp, false), record, reporter, stamp);
    // The resolution is dated a day after the finding. From an age of two days on, that is
    // yesterday or earlier, so no resolution is dated today or later.
    if (resolved && daysOld >= 2) writer.resolved(record, values.value("resolution").toString(), stamp.addDays(1));
}

// The scouting team's other active worker, for records of a second scout.
Reporter seasonalScout(const std::vector<DemoWorker>& roster, const Reporter& fallback) {
    // Takes the first worker in the roster who has status 1 and whose first team is 4; further
    // teams are not looked at. If nobody fits, the fallback reports these records under its own
    // name and numbers.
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
    // The scout is listed twice and so finds about half of the issues, or three quarters when
    // seasonal has fallen back to the scout.
    const std::vector<Reporter> finders{scout, scout, super, seasonal};
    writeLevels(context);
    IpmWriter writer(context);
    // Going from old to new lets each reporter's record numbers grow from week to week.
    for (int weeksBack = kWeeks - 1; weeksBack >= 0; --weeksBack) {
        // The weekly card change; today's round is done by the scout early this morning.
        const int daysBack = weeksBack == 0 ? 0 : 7 * weeksBack - 1;
        // The supervisor reads the cards in weeks 2, 6 and 10, the seasonal scout in weeks 1, 4
        // and 7, and the scout in the others, today included.
        const Reporter& cards = weeksBack % 4 == 2 ? super : weeksBack % 3 == 1 ? seasonal : scout;
        const QDateTime round(context.today.addDays(-daysBack), QTime(7, 10));
        // Today's round comes only 6 days after the last, because the earlier rounds lie a day
        // short of full weeks: 6, 13, 20 days back.
        stickyCardRound(writer, cards, round, weeksBack, weeksBack == 0 ? 6 : 7);
        if (weeksBack > 0) {
            scoutingRound(writer, scout, round.addSecs(2 * 3600), daysBack);
            otherTemplates(writer, scout, round.addSecs(3 * 3600), weeksBack);
        }
        // House, week and paths must match the Whitefly branch of pressure(), which drops the rate
        // on slots 1 and 2 from the next round on.
        if (weeksBack == kSprayedWeeksBack)
            application(writer, super, round.addDays(1),
                        {kSprayedHouse, {301, 302}, kWhitefly, "Pyriproxyfen 100 EC", 50, 8,
                         "High-volume spray, per 100 l", "Whitefly over red on the first two paths."});
        // pressure() knows nothing of this treatment, so the counts of the hot spot do not drop
        // after it. Paths 202 and 203 are the two nearest its middle.
        if (weeksBack == 3)
            application(writer, super, round.addDays(1),
                        {kHotHouse, {202, 203}, kThrips, "Predatory mites (sachets)", 1, 1, "One sachet a plant row",
                         "Against the Thrips hot spot of the middle paths."});
        for (int found = context.random.between(1, 3); found > 0; --found) {
            // In week 0 the difference is zero or negative, so the issues are dated today. Week 1
            // gives ages from 1 to 7 days.
            const int daysOld = std::max(0, 7 * weeksBack - context.random.between(0, 6));
            const Reporter& by = context.random.pick(finders);
            const QTime at(context.random.between(9, 15), context.random.between(0, 59));
            issue(writer, by, QDateTime(context.today.addDays(-daysOld), at), daysOld);
        }
    }
}
