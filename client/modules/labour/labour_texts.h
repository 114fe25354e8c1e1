// The texts the Labour Manager writes: status lines, header values, times.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

namespace labour_texts {

// " worker found" / " workers found", with " in <ms>ms" when timing is shown.
QString countText(int count, const QString& singular, const QString& plural, bool timed, std::int64_t milliseconds);
// The calendar date as in 2019-Aug-09-Fri.
QString dayText(const QDate& day);
// The date of a header line as in 2019-Aug-09; empty for none.
QString headerDate(const QDateTime& value);
// A time of day as "HH:mm".
QString shortTime(const QDateTime& value);

// The note after a worker's active period: days since his last work interval.
QString absenceNote(const QDateTime& lastPunch, const QDateTime& now);
// Lifetime totals: thousands separators, no decimals, six significant digits.
QString totalText(double value);

// The slider's time between the shift's start and end, in 5-minute steps.
QTime sliderTime(const QTime& start, const QTime& end, int position);

// What a person reads for a kind of shift exception the server names.
QString exceptionKindText(const QString& kind);

}  // namespace labour_texts
