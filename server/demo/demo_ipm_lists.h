#pragma once

#include "demo/demo_context.h"

// The IPM module's pick lists and template settings in the shared lookup table.
void writeIpmLists(DemoContext& context);
