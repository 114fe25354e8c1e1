/*
 * Resolves build settings by name, with the environment taking precedence over the compiled-in
 * kDefaults table. Lookups by name go through find, which scans the table and throws for a name it
 * lacks.
 */
#include "base/build_settings.h"

#include "build_settings_defaults.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace build_settings {
namespace {

const Default& find(const char* name) {
    for (const Default& entry : kDefaults) {
        if (std::strcmp(entry.name, name) == 0) return entry;
    }
    throw std::logic_error(std::string("unknown build setting ") + name);
}

}  // namespace

QString value(const char* name) {
    const Default& entry = find(name);
    // A variable that is set but empty still counts and yields an empty text.
    if (const char* fromEnvironment = std::getenv(entry.name)) return QString::fromUtf8(fromEnvironment);
    return QString::fromUtf8(entry.value);
}

bool isSecret(const char* name) { return find(name).secret; }

QStringList secretValues() {
    QStringList values;
    for (const Default& entry : kDefaults) {
        if (!entry.secret) continue;
        // Going through value picks up an environment override, which is the text actually in use.
        const QString current = value(entry.name);
        if (!current.isEmpty()) values << current;
    }
    return values;
}

QString version() { return QString::fromLatin1(kVersion); }

}  // namespace build_settings
