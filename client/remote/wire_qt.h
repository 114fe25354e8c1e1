// Qt values to and from the wire: the text forms of dates and times, and the
// text of a row cell as a grid or a string read shows it.
#pragma once

#include "wire/rows.h"
#include "wire/value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstddef>

namespace remote {

// Throw RemoteError (usage) for an invalid date or date-time.
wire::Value dateValue(const QDate& date);
wire::Value dateTimeValue(const QDateTime& dateTime);  // local time, milliseconds
wire::Value stringValue(const QString& text, wire::Type type = wire::Type::String);
wire::Value blobValue(const QByteArray& bytes);

// A date, date-time or time text as a local date-time: a date at midnight, a
// time on day zero (1899-12-30). Invalid QDateTime when it is none of them.
QDateTime dateTimeFromText(QStringView text);

// Numbers in their shortest exact form, text kinds as they are, null empty.
QString cellText(const wire::Rows& rows, std::size_t row, std::size_t column);

}  // namespace remote
