#pragma once

#include "demo/demo_workforce.h"

// IPM Issue and sticky-card records of the last twelve weeks from the scouts
// and the supervisor, some with photos, so that the History and To-Do List
// tabs have something to show. Numbers lie in each reporter's own range.
void writeIpmRecords(DemoContext& context, const std::vector<DemoWorker>& roster);
