/*
 * Converts Qt values to the text forms that the wire carries, reads dates and times back, and
 * gives the display text of a row cell. The formats below serve both directions, so a change to
 * one alters what is sent as well as what is understood.
 */
#include "remote/wire_qt.h"

#include "remote/remote_error.h"

#include <QLocale>
#include <QTime>

namespace remote {
namespace {

constexpr const char* kDateFormat = "yyyy-MM-dd";
constexpr const char* kDateTimeFormat = "yyyy-MM-ddTHH:mm:ss.zzz";
constexpr const char* kTimeFormat = "HH:mm:ss";

}  // namespace

wire::Value dateValue(const QDate& date) {
    if (!date.isValid()) throw RemoteError(RemoteError::Kind::Usage, "An invalid date cannot be sent");
    try {
        return wire::Value::date(date.toString(kDateFormat).toStdString());
    } catch (const wire::Error& error) {
        // The wire's own refusal is raised again as a usage error, so callers meet one exception
        // type.
        throw RemoteError(RemoteError::Kind::Usage, error.what());
    }
}

wire::Value dateTimeValue(const QDateTime& dateTime) {
    if (!dateTime.isValid()) throw RemoteError(RemoteError::Kind::Usage, "An invalid date-time cannot be sent");
    try {
        // The text carries no offset, so a date-time in UTC or another zone is first turned into
        // local time.
        return wire::Value::dateTime(dateTime.toLocalTime().toString(kDateTimeFormat).toStdString());
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Usage, error.what());
    }
}

wire::Value stringValue(const QString& text, wire::Type type) { return wire::Value::string(text.toStdString(), type); }

wire::Value blobValue(const QByteArray& bytes) { return wire::Value::blob(bytes.toStdString()); }

QDateTime dateTimeFromText(QStringView text) {
    // The length alone picks the form: "2024-03-05" has 10 characters, "07:30:00" has 8. Anything
    // else must match the full form with milliseconds, so "2024-03-05T07:30:00" reads as invalid.
    switch (text.size()) {
    case 10: return QDateTime(QDate::fromString(text.toString(), kDateFormat), QTime(0, 0));
    case 8: return QDateTime(QDate(1899, 12, 30), QTime::fromString(text.toString(), kTimeFormat));
    default: return QDateTime::fromString(text.toString(), kDateTimeFormat);
    }
}

QString cellText(const wire::Rows& rows, std::size_t row, std::size_t column) {
    if (rows.isNull(row, column)) return {};
    switch (rows.columns()[column].type) {
    case wire::Type::Integer: return QString::number(rows.integer(row, column));
    case wire::Type::Float: return QString::number(rows.real(row, column), 'g', QLocale::FloatingPointShortest);
    default: {
        const std::string_view text = rows.text(row, column);
        // The size is passed because a string_view need not end in a zero.
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    }
}

}  // namespace remote
