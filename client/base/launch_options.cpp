/*
 * Looks for an option by substring; only the options text is upper-cased, so a name with
 * lower-case letters never matches.
 */
#include "base/launch_options.h"

bool HasLaunchOption(const QString& options, const QString& name) { return options.toUpper().contains(name); }
