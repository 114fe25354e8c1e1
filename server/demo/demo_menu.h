#pragma once

#include "demo/demo_context.h"

// Menu groups, modules and which module sits in which group; the demo users'
// module access and SUPER's team visibility (module -5).
void writeMenu(DemoContext& context);
