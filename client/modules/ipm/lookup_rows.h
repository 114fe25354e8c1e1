// The rows of the IPM pick-list provider, read once per Reset block and
// handed to the location bar and the templates that take their lists from it.
#pragma once

#include <QString>

#include <vector>

class RowSet;

struct LookupRow {
    int group = 0;
    int lookup = 0;
    QString response;
};

// Opens the lookups provider on `rowSet` and reads every row in the order returned.
std::vector<LookupRow> openLookups(RowSet& rowSet);

// A template setting (group 207) as a number; a setting that is none fails
// the reset with a message naming it.
int settingInteger(const LookupRow& row);
int settingDecimal(const LookupRow& row);  // a decimal number in the user's locale, cut to whole
