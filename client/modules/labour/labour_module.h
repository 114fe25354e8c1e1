/*
 * Declares the function that returns the labour screen's module descriptor.
 */
#pragma once

#include "modules/module_registry.h"

ModuleDescriptor labourModule();
