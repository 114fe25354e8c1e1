/*
 * Sorts an error message by matching it against two fixed lists: openings of the trimmed text
 * first, then fragments anywhere in the raw text. The first match ends the search, and text that
 * matches neither list, an empty message included, counts as unexpected.
 */
#include "app/errors/error_classification.h"

#include <QStringList>

namespace errors {
namespace {

// Compared with the trimmed message.
const QStringList kExpectedPrefixes = {
    QStringLiteral("Value out of b"),
    QStringLiteral("Value out of bounds."),
    QStringLiteral("Invalid Da"),
    QStringLiteral("Invalid Date."),
    QStringLiteral("[IBM][CLI Driver][DB2/LINUX] SQL0803N"),
    QStringLiteral("[IBM][CLI Driver][DB2/LINUXX8664] SQL0803N"),
    QStringLiteral("[IBM][CLI Driver][DB2/NT] SQL0803N"),
    QStringLiteral("[IBM][CLI Driver][DB2/LINUX] SQL0407N"),
    QStringLiteral("[IBM][CLI Driver][DB2/LINUXX8664] SQL0407N"),
    QStringLiteral("[IBM][CLI Driver][DB2/NT] SQL0407N"),
    QStringLiteral("[IBM][CLI Driver] CLI0108E  Communication link failure. SQLSTATE=40003"),
};

// Searched in the message as it came.
const QStringList kExpectedFragments = {
    QStringLiteral("SQL30082N"),
    QStringLiteral("USERNAME AND/OR PASSWORD INVALID"),
};

}  // namespace

bool classifyError(const QString& message) {
    const QString trimmed = message.trimmed();
    for (const QString& prefix : kExpectedPrefixes) {
        // Case counts: "Invalid Date given" matches through "Invalid Da", while "invalid date"
        // does not.
        if (trimmed.startsWith(prefix, Qt::CaseSensitive)) return true;
    }
    for (const QString& fragment : kExpectedFragments) {
        // SQL30082N counts even in the middle of a longer message, where a prefix test would miss
        // it.
        if (message.contains(fragment, Qt::CaseSensitive)) return true;
    }
    return false;
}

}  // namespace errors
