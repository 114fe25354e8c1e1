// Cells of the rows the pressure providers work out themselves.
#pragma once

#include "card_days.h"

#include "wire/json.h"

#include <QDate>

#include <optional>
#include <string>

namespace server::ipm {

inline void writeReal(wire::RowsWriter& writer, std::optional<double> value) {
    if (value) writer.real(*value);
    else writer.null();
}

inline void writeDay(wire::RowsWriter& writer, int julianDay) {
    writer.plainText(QDate::fromJulianDay(julianDay).toString(Qt::ISODate).toStdString());
}

// The light of a count per card-day against a pest's levels; null without
// a count or without levels.
inline std::optional<Light> lightFor(std::optional<double> perCardDay, const Threshold* threshold) {
    if (!perCardDay || !threshold) return std::nullopt;
    return lightOf(*perCardDay, *threshold);
}

inline void writeLight(wire::RowsWriter& writer, std::optional<Light> light) {
    if (light) writer.integer(int(*light));
    else writer.null();
}

inline void writeLevels(wire::RowsWriter& writer, const Threshold* threshold) {
    writeReal(writer, threshold ? std::optional(threshold->yellow) : std::nullopt);
    writeReal(writer, threshold ? std::optional(threshold->red) : std::nullopt);
}

}  // namespace server::ipm
