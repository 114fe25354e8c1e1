/*
 * Holds the IPM pick lists and template settings as a constant table and writes them to
 * shared_lookup, one row for each entry. The group type and lookup number together say what a row
 * means, and the response is its text.
 */
#include "demo/demo_ipm_lists.h"

namespace {

// For most groups the response is the caption shown for the number. In group 207 it can also be a
// setting's value, kept as text even when it is a number or a list of numbers.
struct Entry {
    int lookup;
    const char* response;
};

// The entries of one list, which share a group_type.
struct Group {
    int groupType;
    std::vector<Entry> entries;
};

// Lookup -1 rows are the "(none)" entries that the screen skips; group 197
// also holds a stray caption 17 that captions nothing, and group 183 holds
// one row twice, as sites do. Group 204 (excluded workers) is the roster's.
const Group kGroups[] = {
    {182,
     {{1, "Aphids"},
      {2, "Whitefly"},
      {3, "Thrips"},
      {4, "Spider Mites"},
      {5, "Fungus Gnats"},
      {6, "Powdery Mildew"},
      {7, "Botrytis"},
      {8, "Leaf Miner"},
      {12, "Shore Flies"},
      {15, "Caterpillars"}}},
    {183, {{1, "Low"}, {2, "Medium"}, {2, "Medium"}, {3, "High"}, {4, "Critical"}}},
    {192, {{1, "Insect"}, {2, "Disease"}, {3, "Physiological"}, {4, "Weed"}, {5, "Beneficial"}}},
    {193, {{1, "Single Plant"}, {2, "Row"}, {3, "Bay"}, {4, "Whole House"}}},
    {194, {{-1, "(no zone)"}, {1, "North"}, {2, "Centre"}, {3, "South"}, {4, "Headhouse"}}},
    {195, {{1, "Open"}, {2, "Treated"}, {3, "Monitoring"}, {4, "Resolved"}}},
    {196, {{1, "Isolated"}, {2, "Scattered"}, {3, "Widespread"}}},
    {197,
     {{1, "Count"},
      {2, "Plants Checked"},
      {3, "Leaves Checked"},
      {4, "Cards Read"},
      {5, "Temperature"},
      {6, "Humidity"},
      {7, "EC"},
      {8, "pH"},
      {9, "Larvae"},
      {10, "Adults"},
      {11, "Eggs"},
      {12, "Beneficials"},
      {13, "First Seen"},
      {14, "Next Check"},
      {15, "Product"},
      {16, "Batch"},
      {17, "Spare Caption"},
      {-1, "No Caption"}}},
    {198,
     {{-1, "(no post)"},
      {1, "Post 1"},
      {2, "Post 2"},
      {3, "Post 3"},
      {4, "Post 4"},
      {5, "Post 5"},
      {6, "Post 6"},
      {7, "Post 7"},
      {8, "Post 8"}}},
    {199, {{1, "Biological Control"}, {2, "Chemical Control"}, {3, "Cultural Control"}}},
    {200, {{1, "Encarsia formosa"}, {2, "Amblyseius cucumeris"}, {3, "Insecticidal Soap"}}},
    {201,
     {{-1, "(no unit)"},
      {1, "count"},
      {2, "per card"},
      {3, "%"},
      {4, "deg C"},
      {5, "% RH"},
      {6, "mS/cm"},
      {7, "pH"},
      {8, "ml"},
      {9, "g"}}},
    {202, {{1, "Sunny"}, {2, "Overcast"}, {3, "Rain"}}},
    {203, {{1, "Before Harvest"}, {2, "After Harvest"}}},
    // Template settings: 100-600 tab captions, 201-213 sticky-card defaults,
    // 221-223 the default type of each card.
    {207,
     {{-1, "unused setting"},
      {100, "IPM Issue"},
      {200, "Sticky Cards"},
      {300, "Scouting"},
      {400, "Mapping"},
      {500, "Maintenance"},
      {600, "Spray Application"},
      {201, "1"},
      {202, "2"},
      {203, "1"},
      {204, "3"},
      {205, "3"},
      {206, "2"},
      {207, "2"},
      {210, "2,3,5,12"},
      {211, "200"},
      {212, "2"},
      {213, "500"},
      {221, "2"},
      {222, "3"},
      {223, "12"}}},
};

}  // namespace

void writeIpmLists(DemoContext& context) {
    TableWriter lookups(context.db, QStringLiteral("shared_lookup"),
                        {"group_type", "lookup", "sort_order", "response"});
    // sort_order comes from the lookup number and not from the position in the table: 12 gives
    // 120, and -1 gives -10, which sorts before the others. "No Caption" is written last in group
    // 197 but still sorts first. The double entry in group 183 yields two equal rows with
    // sort_order 20.
    for (const Group& group : kGroups)
        for (const Entry& entry : group.entries)
            lookups.add({group.groupType, entry.lookup, entry.lookup * 10, QString::fromUtf8(entry.response)});
}
