#pragma once

#include "demo/demo_context.h"

namespace demo_activity {
// Activities the demo's teams book to; status 1 is active.
constexpr int Seeding = 101, Transplanting = 102, Spacing = 103, Harvesting = 104, Deleafing = 105, Pruning = 106,
              Packing = 107, Grading = 108, Scouting = 109, Spraying = 110, Cleaning = 111, Maintenance = 112,
              Training = 113, HandPollination = 114, StickyCards = 115, ClipRemoval = 116;
}  // namespace demo_activity

bool activityIsActive(int activity);

// Activities, time clocks (shared and plant lookups with their phases), and
// the varieties, bays, supervisors and sections of the IPM location bar.
void writePlant(DemoContext& context);
