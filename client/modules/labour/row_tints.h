// Which rows of the labour grids stand out, and in which colour (drawn over
// the alternating row background).
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace row_tints {

inline const QColor kAbsent = QColor::fromRgba(0x80FF2020);   // half-transparent red
inline const QColor kToCheck = QColor::fromRgba(0x802020FF);  // half-transparent blue
inline const QColor kVoided = QColor::fromRgba(0x80FFFF00);   // half-transparent yellow
inline const QColor kDaySummary = QColor::fromRgba(0x88888888);

// From the punch count and worked-seconds cells of a worker row.
std::optional<QColor> workerTint(const QString& punches, const QString& secondsWorked);
// From the row-type cell of a punch row.
std::optional<QColor> punchTint(const QString& timeType);
// From the row-type cell of a history row.
std::optional<QColor> historyTint(const QString& timeType);

}  // namespace row_tints
