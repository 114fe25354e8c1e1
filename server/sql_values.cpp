/*
 * Turns one database cell into one cell of an answer, guided by the column's declared type.
 * writeCell settles null first, then writeDirect tries the cell's raw bytes or number without
 * building a Qt object. When it returns false it has written nothing, so variantOf wraps the cell
 * in a QVariant and writeVariant converts it by Qt's rules. What Qt cannot turn into the number,
 * date or time wanted ends in unfit, which throws, so a cell is written once or raises.
 */
#include "sql_values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <cstring>

#include <stdexcept>

namespace server {
namespace {

// Quotes at most 40 characters of the value, so a long text does not fill the message. As it does
// not return, callers go on without a further check.
[[noreturn]] void unfit(wire::Type type, const QVariant& value) {
    throw std::runtime_error("the database returned \"" + value.toString().left(40).toStdString() + "\" where a " +
                             std::string(wire::typeName(type)) + " belongs");
}

void writeTemporal(wire::RowsWriter& writer, wire::Type type, const QVariant& value) {
    // Stays empty when Qt finds no valid date, stamp or time; that is the one failure sign tested
    // at the end.
    QByteArray formatted;
    if (type == wire::Type::Date) {
        const QDate date = value.toDate();
        if (date.isValid()) formatted = date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    } else if (type == wire::Type::DateTime) {
        const QDateTime stamp = value.toDateTime();
        // Milliseconds are written even when zero: 07:08:09 becomes 07:08:09.000.
        if (stamp.isValid()) formatted = stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
    } else {
        const QTime time = value.toTime();
        if (time.isValid()) formatted = time.toString(QStringLiteral("HH:mm:ss")).toUtf8();
    }
    if (formatted.isEmpty()) unfit(type, value);
    writer.text(std::string_view(formatted.constData(), std::size_t(formatted.size())));
}

// Any other pairing of stored kind and column type, converted as Qt converts.
void writeVariant(wire::RowsWriter& writer, wire::Type type, const QVariant& value) {
    bool ok = true;
    switch (type) {
    case wire::Type::Integer: {
        const qlonglong number = value.toLongLong(&ok);
        // A failed conversion yields 0, so only `ok` tells it from a stored 0.
        if (!ok) unfit(type, value);
        writer.integer(number);
        return;
    }
    case wire::Type::Float: {
        const double number = value.toDouble(&ok);
        if (!ok) unfit(type, value);
        writer.real(number);
        return;
    }
    case wire::Type::Date:
    case wire::Type::DateTime:
    case wire::Type::Time: writeTemporal(writer, type, value); return;
    case wire::Type::Blob: {
        const QByteArray bytes = value.toByteArray();
        writer.blob(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return;
    }
    default: {
        const QString text = value.toString();
        writer.text(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    }
    }
}

// Text takes the default branch. fromUtf8 puts the replacement character where bytes are not valid
// UTF-8, which is how text refused by validUtf8 still reaches the answer.
QVariant variantOf(const db::Cell& cell) {
    switch (cell.kind) {
    case db::Cell::Kind::Integer: return QVariant(qlonglong(cell.integer));
    case db::Cell::Kind::Real: return QVariant(cell.real);
    case db::Cell::Kind::Blob: return QByteArray(cell.bytes.data(), qsizetype(cell.bytes.size()));
    default: return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size()));
    }
}

// Stored temporal text in its canonical form where it is one with a
// different spelling: "HH:mm:ss.zzz" times, "yyyy-MM-dd HH:mm:ss[.f]" stamps.
bool writeStoredTemporal(wire::RowsWriter& writer, wire::Type type, std::string_view text) {
    if (type == wire::Type::Date) {
        if (!wire::isValidDate(text)) return false;
        writer.plainText(text);
        return true;
    }
    if (type == wire::Type::Time) {
        // The fraction is cut, not rounded: "08:15:30.750" is written as "08:15:30".
        if (text.size() > 8 && text[8] == '.') text = text.substr(0, 8);
        if (!wire::isValidTime(text)) return false;
        writer.plainText(text);
        return true;
    }
    if (wire::isValidDateTime(text)) {
        writer.plainText(text);
        return true;
    }
    // The length test comes first: it keeps text[10] and the 19-character copy below within the
    // text.
    if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) return false;
    // The zeros stand in for missing fraction digits. "2024-03-05 07:08:09.5" overwrites the first
    // 19 characters, gets its T, then puts 5 at index 20, giving "2024-03-05T07:08:09.500".
    char stamp[] = "yyyy-MM-ddTHH:mm:ss.000";
    text.copy(stamp, 19);
    stamp[10] = 'T';
    std::size_t i = 19;
    // Digits past the third are stepped over but not stored, so .123456 becomes .123.
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (i - 20 < 3) stamp[i] = text[i];
    const std::string_view canonical(stamp, sizeof stamp - 1);
    // `i` stops at the first character that is no digit, so a trailing zone such as "+02" leaves
    // it short of the end and the text goes to Qt instead.
    if (i != text.size() || !wire::isValidDateTime(canonical)) return false;
    writer.plainText(canonical);
    return true;
}

// Most stored text is ASCII, which needs no closer look.
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    for (std::uint64_t eight; i + 8 <= text.size(); i += 8) {
        std::memcpy(&eight, text.data() + i, 8);
        // The mask picks the top bit of each of the eight bytes, which ASCII leaves clear; one set
        // bit hands the whole text to the full check.
        if (eight & 0x8080808080808080) return simdjson::validate_utf8(text.data(), text.size());
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return simdjson::validate_utf8(text.data(), text.size());
    return true;
}

template <typename Number>
bool parsed(std::string_view text, Number* number) {
    // The number must fill the whole text: for an integer "42" passes, while "42.0", " 42" and an
    // empty text fail and are left to Qt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size();
}

// The pairings a database returns in bulk go straight to the writer.
bool writeDirect(wire::RowsWriter& writer, wire::Type type, const db::Cell& cell) {
    using Kind = db::Cell::Kind;
    switch (type) {
    case wire::Type::Integer: {
        std::int64_t number = cell.integer;
        if (cell.kind != Kind::Integer && !(cell.kind == Kind::Text && parsed(cell.bytes, &number))) return false;
        writer.integer(number);
        return true;
    }
    case wire::Type::Float: {
        double number = cell.kind == Kind::Integer ? double(cell.integer) : cell.real;
        // Text passes only when it parses whole, a blob is refused, and integers and reals already
        // hold their number.
        if (cell.kind == Kind::Text ? !parsed(cell.bytes, &number) : cell.kind == Kind::Blob) return false;
        writer.real(number);
        return true;
    }
    case wire::Type::Date:
    case wire::Type::DateTime:
    case wire::Type::Time: return cell.kind == Kind::Text && writeStoredTemporal(writer, type, cell.bytes);
    case wire::Type::Blob:
        // Text bytes go out unchanged as a blob; numbers take the way through Qt.
        if (cell.kind != Kind::Blob && cell.kind != Kind::Text) return false;
        writer.blob(cell.bytes);
        return true;
    default:
        if (cell.kind != Kind::Text || !validUtf8(cell.bytes)) return false;
        writer.text(cell.bytes);
        return true;
    }
}

}  // namespace

void writeCell(wire::RowsWriter& writer, wire::Type type, const db::Cell& cell) {
    // Null is decided here for every column type, so the helpers need no case for it.
    if (cell.kind == db::Cell::Kind::Null)
        writer.null();
    else if (!writeDirect(writer, type, cell))
        writeVariant(writer, type, variantOf(cell));
}

}  // namespace server
