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

// SQLite hands dates back as the text they were stored as; canonical text
// passes through without a round trip through QDateTime.
void writeTemporal(wire::RowsWriter& writer, wire::Type type, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
        const bool canonical = type == wire::Type::Date       ? wire::isValidDate(text)
                             : type == wire::Type::DateTime ? wire::isValidDateTime(text)
                                                            : wire::isValidTime(text);
        if (canonical) {
            writer.text(text);
            return;
        }
    }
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
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            unfit(type, value);
        writer.integer(number);
        return;
    }
    case wire::Type::Float: {
        const double number = value.toDouble(&ok);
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
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        writer.text(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    }
}

}  // namespace server
