#include "sql_values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <stdexcept>

namespace server {
namespace {

QMetaType sqlType(wire::Type type)
{
    switch (type) {
    case wire::Type::Integer: return QMetaType(QMetaType::LongLong);
    case wire::Type::Float: return QMetaType(QMetaType::Double);
    case wire::Type::Date: return QMetaType(QMetaType::QDate);
    case wire::Type::DateTime: return QMetaType(QMetaType::QDateTime);
    case wire::Type::Time: return QMetaType(QMetaType::QTime);
    case wire::Type::Blob: return QMetaType(QMetaType::QByteArray);
    default: return QMetaType(QMetaType::QString);
    }
}

QString qtext(const wire::Value& value)
{
    return QString::fromUtf8(value.text().data(), qsizetype(value.text().size()));
}

[[noreturn]] void unfit(wire::Type type, const QVariant& value)
{
    throw std::runtime_error("the database returned \"" + value.toString().left(40).toStdString()
                             + "\" where a " + std::string(wire::typeName(type))
                             + " belongs");
}

const QString* heldText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString*>(value.constData())
                                                : nullptr;
}

std::u16string_view utf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// SQLite hands dates back as the text they were stored as; canonical text
// passes through without a round trip through QDateTime.
bool writeCanonicalTemporal(wire::RowsWriter& writer, wire::Type type, const QString& held)
{
    char ascii[24];
    if (held.size() >= qsizetype(sizeof ascii))
        return false;
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (held[i].unicode() >= 0x80)
            return false;
        ascii[i] = char(held[i].unicode());
    }
    const std::string_view text(ascii, std::size_t(held.size()));
    const bool canonical = type == wire::Type::Date       ? wire::isValidDate(text)
                         : type == wire::Type::DateTime ? wire::isValidDateTime(text)
                                                        : wire::isValidTime(text);
    if (canonical)
        writer.plainText(text);
    return canonical;
}

void writeTemporal(wire::RowsWriter& writer, wire::Type type, const QVariant& value)
{
    if (const QString* held = heldText(value); held && writeCanonicalTemporal(writer, type, *held))
        return;
    QByteArray formatted;
    if (type == wire::Type::Date) {
        const QDate date = value.toDate();
        if (date.isValid())
            formatted = date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    } else if (type == wire::Type::DateTime) {
        const QDateTime stamp = value.toDateTime();
        if (stamp.isValid())
            formatted = stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
    } else {
        const QTime time = value.toTime();
        if (time.isValid())
            formatted = time.toString(QStringLiteral("HH:mm:ss")).toUtf8();
    }
    if (formatted.isEmpty())
        unfit(type, value);
    writer.text(std::string_view(formatted.constData(), std::size_t(formatted.size())));
}

}  // namespace

QVariant toSqlValue(const wire::Value& value)
{
    if (value.isNull())
        return QVariant(sqlType(value.type()));
    switch (value.type()) {
    case wire::Type::Integer:
        return QVariant(qlonglong(value.integer()));
    case wire::Type::Float:
        return QVariant(value.real());
    case wire::Type::Date:
        return QDate::fromString(qtext(value), QStringLiteral("yyyy-MM-dd"));
    case wire::Type::DateTime:
        return QDateTime::fromString(qtext(value), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case wire::Type::Time:
        return QTime::fromString(qtext(value), QStringLiteral("HH:mm:ss"));
    case wire::Type::Blob:
        return QByteArray(value.text().data(), qsizetype(value.text().size()));
    default:
        return qtext(value);
    }
}

void writeCell(wire::RowsWriter& writer, wire::Type type, const QVariant& value)
{
    if (value.isNull()) {
        writer.null();
        return;
    }
    bool ok = true;
    switch (type) {
    case wire::Type::Integer: {
        // SQLite's integers arrive as qlonglong; no conversion machinery for them.
        const qlonglong number = value.typeId() == QMetaType::LongLong
            ? *static_cast<const qlonglong*>(value.constData())
            : value.toLongLong(&ok);
        if (!ok)
            unfit(type, value);
        writer.integer(number);
        return;
    }
    case wire::Type::Float: {
        const double number = value.typeId() == QMetaType::Double
            ? *static_cast<const double*>(value.constData())
            : value.toDouble(&ok);
        if (!ok)
            unfit(type, value);
        writer.real(number);
        return;
    }
    case wire::Type::Date:
    case wire::Type::DateTime:
    case wire::Type::Time:
        writeTemporal(writer, type, value);
        return;
    case wire::Type::Blob: {
        const QByteArray bytes = value.toByteArray();
        writer.blob(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return;
    }
    default:
        if (const QString* held = heldText(value))
            writer.text(utf16(*held));
        else
            writer.text(utf16(value.toString()));
    }
}

}  // namespace server
