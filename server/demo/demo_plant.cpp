/*
 * Holds the demo's plant reference data in constant tables and copies it into the database, with a
 * TableWriter for each target table. writePlant is the entry point and takes the activities first,
 * then the station lookups, varieties, bays, supervisors and sections. activityIsActive reads the
 * same activity table that is written out, so the roster and the work plan choose activities by
 * the status the database shows.
 */
#include "demo/demo_plant.h"

#include "demo/demo_calendar.h"
#include "demo/demo_workforce.h"

namespace {

struct Named {
    int number;
    const char* name;
};

// Only status 1 counts as active; activityIsActive treats 0 and 2 alike.
struct ActivityRow {
    int activity;
    const char* name;
    int status;
};
// Hand Pollination and Old Clip Removal are the two rows that are not active. Crews still hold
// them as skills, but no work is booked to them.
const ActivityRow kActivities[] = {
    {demo_activity::Seeding, "Seeding", 1},
    {demo_activity::Transplanting, "Transplanting", 1},
    {demo_activity::Spacing, "Spacing", 1},
    {demo_activity::Harvesting, "Harvesting", 1},
    {demo_activity::Deleafing, "Deleafing", 1},
    {demo_activity::Pruning, "Pruning and Twisting", 1},
    {demo_activity::Packing, "Packing", 1},
    {demo_activity::Grading, "Grading", 1},
    {demo_activity::Scouting, "Scouting", 1},
    {demo_activity::Spraying, "Spraying", 1},
    {demo_activity::Cleaning, "Cleaning", 1},
    {demo_activity::Maintenance, "Maintenance", 1},
    {demo_activity::Training, "Training", 1},
    {demo_activity::HandPollination, "Hand Pollination", 0},
    {demo_activity::StickyCards, "Sticky Card Change", 1},
    {demo_activity::ClipRemoval, "Old Clip Removal", 2},
};

// Stations 101 to 106 stand at the doors of greenhouses 1 to 6 (stationOfGreenhouse); numbers
// below 100 are the clocks' own and never offered for a punch.
const Named kStations[] = {
    {101, "Clock 1 - GH1 Door"}, {102, "Clock 2 - GH2 Door"},
    {103, "Clock 3 - GH3 Door"}, {104, "Clock 4 - GH4 Door"},
    {105, "Clock 5 - GH5 Door"}, {106, "Clock 6 - GH6 Door"},
    {107, "Clock 7 - Workshop"}, {kPackhouseStation, "Clock 8 - Packhouse"},
};
// Greenhouse 1 has a phase of its own and the packhouse has phase 4, the same as the default Place
// in the work plan. The other doors and the workshop fall through to 3.
int phaseOfStation(int station) {
    if (station == stationOfGreenhouse(1)) return 1;
    return station == kPackhouseStation ? 4 : 3;
}

const Named kVarieties[] = {
    {1, "Beefsteak Tomato"},      {2, "Cherry Tomato on the Vine"}, {3, "Mini Cucumber"},
    {4, "Long English Cucumber"}, {5, "Red Bell Pepper"},           {6, "Butterhead Lettuce"},
};
const Named kSupervisors[] = {
    {1, "Maren Castell"},
    {2, "Tobias Wren"},
    {3, "Ilse Marchetti"},
    {4, "Dario Lund"},
};
const Named kSections[] = {
    {1, "Section A - West"},
    {2, "Section B - Centre"},
    {3, "Section C - East"},
    {4, "Section D - Annex"},
};
const Named kLabourMessages[] = {
    {1, "Check badge battery"},
    {2, "Report damaged clocks to the workshop"},
};

// N is deduced from the array, so a table can gain rows without a count to keep in step. The key
// is the name of the number column.
template <size_t N>
void writeNamed(DemoContext& context, const QString& table, const QString& key, const Named (&rows)[N]) {
    TableWriter writer(context.db, table, {key, "long_name"});
    for (const Named& row : rows) writer.add({row.number, QString::fromUtf8(row.name)});
}

void writeStations(DemoContext& context) {
    TableWriter shared(context.db, QStringLiteral("shared_lookup"), {"group_type", "lookup", "sort_order", "response"});
    TableWriter plant(context.db, QStringLiteral("plant_lookup"), {"group_type", "lookup", "sort_order", "response"});
    for (const Named& station : kStations) {
        const QString name = QString::fromUtf8(station.name);
        // A station's name goes under group 2 in both lookups, sorted by its number. Its phase
        // goes under group 34 in the plant lookup alone, stored as text: station 101 gives the
        // response "1".
        shared.add({2, station.number, station.number, name});
        plant.add({2, station.number, station.number, name});
        plant.add({34, station.number, 0, QString::number(phaseOfStation(station.number))});
    }
    for (const Named& message : kLabourMessages)
        shared.add({15, message.number, message.number, QString::fromUtf8(message.name)});
}

}  // namespace

// A number that is not in the table counts as inactive.
bool activityIsActive(int activity) {
    for (const ActivityRow& row : kActivities)
        if (row.activity == activity) return row.status == 1;
    return false;
}

void writePlant(DemoContext& context) {
    TableWriter activities(context.db, QStringLiteral("activity"), {"activity", "name", "status"});
    for (const ActivityRow& row : kActivities) activities.add({row.activity, QString::fromUtf8(row.name), row.status});

    writeStations(context);

    TableWriter varieties(context.db, QStringLiteral("variety"), {"variety", "short_name", "long_name"});
    // The short name is cut after decoding, so it counts characters and not bytes: "Mini Cucumber"
    // becomes "MINI CUC".
    for (const Named& row : kVarieties)
        varieties.add({row.number, QString::fromUtf8(row.name).left(8).toUpper(), QString::fromUtf8(row.name)});

    TableWriter bays(context.db, QStringLiteral("bay"), {"bay", "long_name"});
    // Padding to two digits gives "Bay 01" to "Bay 12", so sorting by name keeps the order of the
    // numbers.
    for (int bay = 1; bay <= 12; ++bay) bays.add({bay, QStringLiteral("Bay %1").arg(bay, 2, 10, QLatin1Char('0'))});

    writeNamed(context, QStringLiteral("supervisor"), QStringLiteral("supervisor"), kSupervisors);
    writeNamed(context, QStringLiteral("section"), QStringLiteral("section"), kSections);
}
