#pragma once

#include <QString>

// True when the upper-cased options text contains the option name anywhere:
// a plain substring test, so "AUTOLOGIN=IPM" also satisfies "AUTOLOGIN".
bool HasLaunchOption(const QString& options, const QString& name);
