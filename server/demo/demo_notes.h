#pragma once

#include "demo/demo_workforce.h"

// Notes over the last 13 months, among them, for worker 1001, one dated
// exactly a year ago, one a day older, and two on the same day.
void writeNotes(DemoContext& context, const std::vector<DemoWorker>& roster);
