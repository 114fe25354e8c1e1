/*
 * Picks a highlight colour from a row's cell text, or none, which leaves the normal background.
 */
#include "modules/labour/row_tints.h"

namespace row_tints {

std::optional<QColor> workerTint(const QString& punches, const QString& secondsWorked) {
    if (punches == QLatin1String("0")) return kAbsent;
    bool isNumber = false;
    const qint64 seconds = secondsWorked.toLongLong(&isNumber);
    // Zero punches were settled above, so zero seconds here means punches without time; 28800 gets
    // no tint, while 29000 leaves remainder 200 and is tinted.
    if (!isNumber || seconds == 0 || seconds % 900 != 0) return kToCheck;
    return std::nullopt;
}

std::optional<QColor> punchTint(const QString& timeType) {
    if (timeType.contains(QLatin1Char('-'))) return kVoided;
    return std::nullopt;
}

std::optional<QColor> historyTint(const QString& timeType) {
    if (timeType == QLatin1String("2")) return kDaySummary;
    return std::nullopt;
}

}  // namespace row_tints
