/*
 * Carries days and times between database cells, wire values and Qt types, and gives labour
 * providers their common way to run SQL and write rows. Reading goes by fixed character positions
 * through digits, dayIn and secondIn, so the separators are not looked at and the stamps of both
 * database engines parse alike. Failure travels as -1, an invalid QDate or an empty optional, not
 * as an exception. Writing goes back through dayText and timeText.
 */
#include "labour/code_rows.h"

#include "sql_values.h"

namespace server::labour {
namespace {

// Digits at `at`, or -1 when any is no digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // Text that is too short fails here, before any character is read; digits("07:30:15", 3, 2)
    // gives 30.
    if (text.size() < at + count) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QDate dayIn(std::string_view text) {
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    // Digits that form no real day, such as month 13, also end as an invalid QDate, so callers
    // need only isValid().
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

// The parts stand at offsets 0, 3 and 6 from `at`, and anything after them, such as a fraction, is
// ignored. "07:30:15" gives 7 * 3600 + 30 * 60 + 15 = 27015.
int secondIn(std::string_view text, std::size_t at) {
    const int hour = digits(text, at, 2), minute = digits(text, at + 3, 2), second = digits(text, at + 6, 2);
    return hour < 0 || minute < 0 || second < 0 ? -1 : hour * 3600 + minute * 60 + second;
}

}  // namespace

Provider codeRows(std::vector<ProviderParam> params, std::vector<wire::Column> columns,
                  std::function<void(const ProviderCall&, wire::RowsWriter&)> code) {
    Provider provider;
    provider.params = std::move(params);
    provider.columns = std::move(columns);
    provider.rows = std::move(code);
    provider.module = kLabourModule;
    return provider;
}

// Values go in the order in which the parameters first appear in the SQL, one for each name
// however often it is repeated. The query has run but stands before its first row, so the caller
// must call next() and keep the lease while reading.
db::StatementLease runSql(db::Connection& db, const std::string& sql, std::vector<wire::Value> values) {
    db::StatementLease query = db.statement(sql);
    query->run(std::move(values));
    return query;
}

// Cells are matched by position: the SELECT must give at least as many cells as there are columns,
// in the same order.
void writeAll(db::Statement& query, const std::vector<wire::Column>& columns, wire::RowsWriter& writer) {
    while (query.next()) {
        writer.beginRow();
        for (std::size_t c = 0; c < columns.size(); ++c) writeCell(writer, columns[c].type, query.cell(int(c)));
        writer.endRow();
    }
}

QDateTime stampOf(const db::Cell& cell) {
    if (cell.kind != db::Cell::Kind::Text) return {};
    const QDate day = dayIn(cell.bytes);
    // The time starts at 11, after ten characters of day and one separator. A cell with only a day
    // is too short and gives an invalid stamp.
    const int second = secondIn(cell.bytes, 11);
    if (!day.isValid() || second < 0) return {};
    return QDateTime(day, QTime(0, 0).addSecs(second));
}

std::optional<WallSeconds> wallSecondsOf(const db::Cell& cell) {
    if (cell.kind != db::Cell::Kind::Text) return std::nullopt;
    const QDate day = dayIn(cell.bytes);
    const int second = secondIn(cell.bytes, 11);
    if (!day.isValid() || second < 0) return std::nullopt;
    return wallSecondsOf(day, second);
}

WallSeconds wallSecondsOf(const QDateTime& stamp) {
    // Milliseconds are cut off, not rounded.
    return wallSecondsOf(stamp.date(), stamp.time().msecsSinceStartOfDay() / 1000);
}

std::string dayText(const QDate& day) {
    int year = 0, month = 0, date = 0;
    day.getDate(&year, &month, &date);
    const char out[] = {char('0' + year / 1000 % 10), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                        char('0' + year % 10),        '-',
                        char('0' + month / 10),       char('0' + month % 10),
                        '-',                          char('0' + date / 10),
                        char('0' + date % 10)};
    return std::string(out, sizeof out);
}

std::string wallStampText(WallSeconds seconds) {
    // 90061 seconds split into day 1 and 3661 seconds, which is 01:01:01.
    return dayText(QDate::fromJulianDay(seconds / kDaySeconds)) + 'T' + timeText(int(seconds % kDaySeconds)) + ".000";
}

std::string timeText(int secondOfDay) {
    const int h = secondOfDay / 3600, m = secondOfDay / 60 % 60, s = secondOfDay % 60;
    const char out[] = {char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10), char('0' + m % 10), ':',
                        char('0' + s / 10), char('0' + s % 10)};
    return std::string(out, sizeof out);
}

QDate dayOf(const db::Cell& cell) { return cell.kind == db::Cell::Kind::Text ? dayIn(cell.bytes) : QDate(); }

int secondOfDay(const db::Cell& cell) { return cell.kind == db::Cell::Kind::Text ? secondIn(cell.bytes, 0) : -1; }

QString textOf(const db::Cell& cell) {
    if (cell.kind == db::Cell::Kind::Null) return {};
    // A column handed over as an integer still reads as text, as its decimal digits.
    if (cell.kind == db::Cell::Kind::Integer) return QString::number(cell.integer);
    return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size()));
}

wire::Value dayValue(const QDate& day) { return wire::Value::date(dayText(day)); }

wire::Value stampValue(const QDateTime& stamp) {
    return wire::Value::dateTime(stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString());
}

QDate dayParam(const wire::Value& value) { return value.isNull() ? QDate() : dayIn(value.text()); }

QDateTime stampParam(const wire::Value& value) {
    if (value.isNull()) return {};
    const QDate day = dayIn(value.text());
    const int second = secondIn(value.text(), 11);
    return day.isValid() && second >= 0 ? QDateTime(day, QTime(0, 0).addSecs(second)) : QDateTime();
}

}  // namespace server::labour
