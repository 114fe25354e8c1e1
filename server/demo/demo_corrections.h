#pragma once

#include "demo/demo_context.h"

// History of the last weeks on record: punches added and voided with a
// reason, a few corrected to another time, a few days whose last punch is
// missing, and some of those and of the late starts reviewed.
void writeCorrections(DemoContext& context);
