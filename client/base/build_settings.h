// Values chosen when the client is built (cmake/BuildSettings.cmake), each
// overridable at run time by an environment variable of the same name.
#pragma once

#include <QString>

namespace build_settings {

// The setting's value: the environment variable when set, else the built-in
// default. An unknown name is a programming error and throws std::logic_error.
QString value(const char* name);

// Whether a setting is secret; secrets are never logged, shown or reported.
bool isSecret(const char* name);

// Every secret's current value (non-empty ones), for scrubbing texts that
// leave the program.
QStringList secretValues();

QString version();  // "a.b.c.d" of the build

}  // namespace build_settings
