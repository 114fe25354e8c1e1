// What the labour providers that run as code share: statements run with
// values, cells read as days and times whichever engine gave them, rows
// written through.
#pragma once

#include "providers.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace server::labour {

// The menu module whose users may use the providers of ours.
constexpr int kLabourModule = 190;

// A row provider of ours whose rows `code` writes.
Provider codeRows(std::vector<ProviderParam> params, std::vector<wire::Column> columns,
                  std::function<void(const ProviderCall&, wire::RowsWriter&)> code);

db::StatementLease runSql(db::Connection& db, const std::string& sql, std::vector<wire::Value> values);
// Writes every row of `query` as the columns say.
void writeAll(db::Statement& query, const std::vector<wire::Column>& columns, wire::RowsWriter& writer);

// A stored time stamp, day or time of day, as SQLite ("yyyy-MM-ddTHH:mm:ss.zzz")
// or PostgreSQL ("yyyy-MM-dd HH:mm:ss") hands it over; invalid for a null.
QDateTime stampOf(const db::Cell& cell);
QDate dayOf(const db::Cell& cell);
int secondOfDay(const db::Cell& cell);  // -1 for a null
QString textOf(const db::Cell& cell);

// A wall-clock time as seconds from the start of the Julian day count, with
// no time zone: local stamps compared and moved without a zone lookup.
using WallSeconds = long long;
constexpr WallSeconds kDaySeconds = 86400;
std::optional<WallSeconds> wallSecondsOf(const db::Cell& cell);
WallSeconds wallSecondsOf(const QDateTime& stamp);
inline WallSeconds wallSecondsOf(const QDate& day, int second) { return day.toJulianDay() * kDaySeconds + second; }
// "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss.000" and "HH:mm:ss" as the wire carries
// them; written straight, as an answer holds thousands.
std::string dayText(const QDate& day);
std::string wallStampText(WallSeconds seconds);
std::string timeText(int secondOfDay);

wire::Value dayValue(const QDate& day);
wire::Value stampValue(const QDateTime& stamp);
QDate dayParam(const wire::Value& value);
QDateTime stampParam(const wire::Value& value);

}  // namespace server::labour
