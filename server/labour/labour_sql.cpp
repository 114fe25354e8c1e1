/*
 * Builds the providers and the SQL text that the labour statements are put together from. The text
 * functions paste their arguments straight into the SQL, so these must be column expressions,
 * aliases or table names written in code, while data goes through placeholders. The two server
 * value functions return lambdas that read the clock when called, not when the provider is built.
 */
#include "labour/labour_sql.h"

#include <QDate>

namespace server::labour {

Provider rowsProvider(QString sql, std::vector<ProviderParam> params, std::vector<wire::Column> columns) {
    Provider rows;
    rows.sql = std::move(sql);
    rows.params = std::move(params);
    rows.columns = std::move(columns);
    return rows;
}

Provider commandProvider(QString sql, std::vector<ProviderParam> params) {
    Provider command;
    command.kind = Provider::Kind::Execute;
    command.sql = std::move(sql);
    command.params = std::move(params);
    return command;
}

QString hoursText(const QString& seconds) {
    // Adding 1800, half the divisor, makes the integer division round half up: 26100 seconds give
    // 2611800 / 3600 = 725, shown as 7.25. The text has no outer brackets and relies on / and %
    // running left to right where it is pasted.
    const QString hundredths = QStringLiteral("((%1) * 100 + 1800) / 3600").arg(seconds);
    return QStringLiteral(
               "CAST(%1 / 100 AS VARCHAR(12)) || '.' || "
               "SUBSTR(CAST(100 + %1 % 100 AS VARCHAR(4)), 2, 2)")
        .arg(hundredths);
}

QString timeOfDay(const QString& stamp) {
    // SQLite holds "yyyy-MM-ddTHH:mm:ss.zzz", PostgreSQL casts to "yyyy-MM-dd HH:mm:ss".
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(30)), 12, 8)").arg(stamp);
}

QString englishDayLabel(const QString& day) {
    const QString text = QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(day);
    const QString year = QStringLiteral("CAST(SUBSTR(%1, 1, 4) AS INTEGER)").arg(text);
    const QString month = QStringLiteral("CAST(SUBSTR(%1, 6, 2) AS INTEGER)").arg(text);
    const QString dayOfMonth = QStringLiteral("CAST(SUBSTR(%1, 9, 2) AS INTEGER)").arg(text);
    // Sakamoto's rule: the year counted from March, so that February's leap
    // day falls at its end; 0 is Sunday.
    const QString marchYear = QStringLiteral("(%1 - CASE WHEN %2 < 3 THEN 1 ELSE 0 END)").arg(year, month);
    const QString monthOffset = QStringLiteral("CAST(SUBSTR('032503514624', %1, 1) AS INTEGER)").arg(month);
    // For 2019-08-09 the offset is 1, and 2019 + 504 - 20 + 5 + 1 + 9 = 2518 leaves 5 over 7,
    // which picks Fri at position 16.
    const QString weekday =
        QStringLiteral("((%1 + %1 / 4 - %1 / 100 + %1 / 400 + %2 + %3) % 7)").arg(marchYear, monthOffset, dayOfMonth);
    return QStringLiteral(
               "SUBSTR(%1, 1, 4) || '-' || SUBSTR('JanFebMarAprMayJunJulAugSepOctNovDec', 3 * %2 - 2, 3)"
               " || '-' || SUBSTR(%1, 9, 2) || '-' || SUBSTR('SunMonTueWedThuFriSat', 3 * %3 + 1, 3)")
        .arg(text, month, weekday);
}

std::vector<wire::Column> punchColumns() {
    using wire::Type;
    return {{"STARTING", Type::DateTime},   {"STARTTIME", Type::Time},  {"ACTIVITY", Type::Integer},
            {"ACTIVITYNAME", Type::String}, {"GHNAME", Type::String},   {"PHNAME", Type::String},
            {"PATH", Type::Integer},        {"STATION", Type::Integer}, {"MODIFIER", Type::String},
            {"TIMETYPE", Type::Integer},    {"GHN", Type::Integer},     {"PHN", Type::Integer}};
}

QString punchNameJoins(const QString& work) {
    return QStringLiteral(
               "LEFT JOIN activity a ON a.activity = %1.activity "
               "LEFT JOIN greenhouse g ON g.greenhouse = %1.greenhouse AND g.fiscal_year = %1.fiscal_year "
               "LEFT JOIN phase ph ON ph.phase = %1.phase")
        .arg(work);
}

QString assignmentOn(const QString& table, const QString& alias, const QString& worker,
                     const QString& datePlaceholder) {
    // The text starts with the table name, so the caller writes the kind of join before it.
    // Without an assignment by that date MAX is null and nothing matches: a LEFT JOIN then keeps
    // the worker, an inner join drops him.
    return QStringLiteral(
               "%1 %2 ON %2.employee = %3 AND %2.start_date = "
               "(SELECT MAX(d.start_date) FROM %1 d WHERE d.employee = %3 AND d.start_date <= :%4)")
        .arg(table, alias, worker, datePlaceholder);
}

QString workerName(const QString& employee) {
    return QStringLiteral("COALESCE(%1.first_name, '') || ' ' || COALESCE(%1.last_name, '')").arg(employee);
}

Provider::ServerValue serverDay(const QString& name, int days, int years) {
    return {name, [days, years] { return QVariant(QDate::currentDate().addYears(years).addDays(days)); }};
}

Provider::ServerValue serverYear(const QString& name) {
    return {name, [] { return QVariant(qlonglong(QDate::currentDate().year())); }};
}

}  // namespace server::labour
