#include "modules/labour/labour_columns.h"

#include "remote/wire_qt.h"

namespace labour_columns {

namespace {

// "HH:mm" of a time of day: seconds do not fit the column and nobody punches by them.
QString shortTimeText(const wire::Rows& rows, std::size_t row, std::size_t column) {
    return remote::cellText(rows, row, column).left(5);
}

std::vector<GridColumnSpec> workColumns() {
    return {{QStringLiteral("STARTING"), QStringLiteral("Started"), 70, false},
            {QStringLiteral("STARTTIME"), QStringLiteral("Started"), 70, true, shortTimeText},
            {QStringLiteral("ACTIVITY"), QStringLiteral("A#"), 40, true},
            {QStringLiteral("ACTIVITYNAME"), QStringLiteral("Activity"), 100, true},
            {QStringLiteral("GHNAME"), QStringLiteral("GH"), 40, true},
            {QStringLiteral("PHNAME"), QStringLiteral("Locn"), 70, true},
            {QStringLiteral("PATH"), QStringLiteral("Path"), 40, true},
            {QStringLiteral("STATION"), QStringLiteral("Stn"), 50, false},
            {QStringLiteral("MODIFIER"), QStringLiteral("Auth"), 100, false},
            {QStringLiteral("TIMETYPE"), QStringLiteral("TimeType"), 75, false},
            {QStringLiteral("GHN"), QStringLiteral("GH#"), 75, false},
            {QStringLiteral("PHN"), QStringLiteral("PH#"), 75, false}};
}

}  // namespace

const std::vector<GridColumnSpec>& workers() {
    static const std::vector<GridColumnSpec> table{{QStringLiteral("EMPLOYEE"), QStringLiteral("W#"), 50, true},
                                                   {QStringLiteral("NAME"), QStringLiteral("Name"), 158, true},
                                                   {QStringLiteral("TEAMNAME"), {}, 0, false},
                                                   {QStringLiteral("SHIFTNAME"), {}, 0, false},
                                                   {QStringLiteral("PUNCHES"), {}, 0, false},
                                                   {QStringLiteral("HOURS_WORKED"), QStringLiteral("Hours"), 50, true},
                                                   {QStringLiteral("SECS_WORKED"), {}, 0, false}};
    return table;
}

const std::vector<GridColumnSpec>& punches() {
    static const std::vector<GridColumnSpec> table = workColumns();
    return table;
}

const std::vector<GridColumnSpec>& history() {
    static const std::vector<GridColumnSpec> table = [] {
        std::vector<GridColumnSpec> columns = workColumns();
        columns.push_back({QStringLiteral("HOURS_WORKED"), QStringLiteral("Hours"), 75, true});
        return columns;
    }();
    return table;
}

const std::vector<GridColumnSpec>& notes() {
    static const std::vector<GridColumnSpec> table{{QStringLiteral("EMPLOYEE"), QStringLiteral("W#"), 0, false},
                                                   {QStringLiteral("NOTEDATE"), QStringLiteral("Date"), 100, true},
                                                   {QStringLiteral("COMMENT"), QStringLiteral("Note"), 50, false},
                                                   {QStringLiteral("MODIFIED"), QStringLiteral("Modified"), 0, false},
                                                   {QStringLiteral("MODIFIER"), QStringLiteral("From"), 125, true}};
    return table;
}

}  // namespace labour_columns
