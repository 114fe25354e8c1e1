// Pieces of SQL that several labour statements share. Every piece runs the
// same on SQLite and PostgreSQL: no engine's date or formatting functions,
// only CAST, SUBSTR and integer arithmetic.
#pragma once

#include "providers.h"

#include <QString>

namespace server::labour {

// A provider that answers rows, and one that runs a command.
Provider rowsProvider(QString sql, std::vector<ProviderParam> params, std::vector<wire::Column> columns);
Provider commandProvider(QString sql, std::vector<ProviderParam> params);

// Seconds as hours with two decimals ("7.25", "0.00"), rounded half up.
QString hoursText(const QString& seconds);

// "HH:mm:ss" of a time stamp column.
QString timeOfDay(const QString& stamp);

// A day as "2019-Aug-09-Fri", month and weekday in English whatever the
// server's locale; `day` is a date column.
QString englishDayLabel(const QString& day);

// The columns of a punch row, and the joins that name its activity,
// greenhouse (in the row's own fiscal year: house numbers are reused from year
// to year) and phase as a, g and ph of work row `work`.
std::vector<wire::Column> punchColumns();
QString punchNameJoins(const QString& work);

// "<table> <alias> ON ..." matching a worker's dated assignment in force on
// the date placeholder: the latest one that starts on or before it.
QString assignmentOn(const QString& table, const QString& alias, const QString& worker, const QString& datePlaceholder);

// First name, a blank, last name; never null.
QString workerName(const QString& employee);

// The server's today moved by `days` and `years`, bound to `name`.
Provider::ServerValue serverDay(const QString& name, int days, int years = 0);
// The server's current calendar year.
Provider::ServerValue serverYear(const QString& name);

}  // namespace server::labour
