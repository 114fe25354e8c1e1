#pragma once

#include "demo/demo_workforce.h"

// IPM records of the last twelve weeks from the scouts and the supervisor,
// some with photos, so that the History and To-Do List tabs have something to
// show: issues open and resolved, weekly sticky cards at every path by every
// fourth bay (a Thrips hot spot moving along house 2, a week house 5 was not
// read), the pests' action levels, a Whitefly spray in house 3 with its drop,
// and scouting, mapping and maintenance records. Numbers lie in each
// reporter's own range.
void writeIpmRecords(DemoContext& context, const std::vector<DemoWorker>& roster);
