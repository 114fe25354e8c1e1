#include "ipm_parts.h"

#include <QDate>

namespace server::ipm {
namespace {

using wire::Type;

// The plant tables that become pick lists: group type, table, key, name.
struct BuiltGroup {
    int groupType;
    const char* table;
    const char* key;
    const char* name;
};
const BuiltGroup kBuiltGroups[] = {
    {1002, "phase", "phase", "short_name"},    {1003, "variety", "variety", "long_name"},
    {1004, "bay", "bay", "long_name"},         {1005, "supervisor", "supervisor", "long_name"},
    {1006, "section", "section", "long_name"},
};

}  // namespace

// UNION removes the rows a site stores twice. Greenhouses are those of the
// current calendar year; paths those of the week period around today.
Provider lookupsProvider() {
    QStringList parts;
    parts << QStringLiteral(
        "SELECT group_type AS grouptype, lookup, sort_order AS sortorder, response FROM shared_lookup "
        "WHERE group_type IN (182, 183, 207) OR group_type BETWEEN 192 AND 204");
    parts << QStringLiteral("SELECT 1001, greenhouse, 0, long_name FROM greenhouse WHERE fiscal_year = :THISYEAR");
    for (const BuiltGroup& group : kBuiltGroups)
        parts << QStringLiteral("SELECT %1, %2, 0, %3 FROM %4")
                     .arg(group.groupType)
                     .arg(QLatin1String(group.key), QLatin1String(group.name), QLatin1String(group.table));
    parts << QStringLiteral(
        "SELECT 1007, p.path, p.path, p.name FROM path p "
        "JOIN period w ON w.fiscal_year = p.fiscal_year AND w.week_number = p.week_number "
        "WHERE w.category = 'WKS' AND w.start_date <= :TODAY1 AND w.end_date >= :TODAY2");

    Provider lookups;
    lookups.sql =
        parts.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY grouptype DESC, sortorder, response, lookup");
    lookups.columns = {{"GROUPTYPE", Type::Integer},
                       {"LOOKUP", Type::Integer},
                       {"SORTORDER", Type::Integer},
                       {"RESPONSE", Type::String}};
    // The server's own calendar, whatever the database's time zone.
    const auto today = [] { return QVariant(QDate::currentDate()); };
    lookups.serverValues = {{QStringLiteral("THISYEAR"), [] { return QVariant(QDate::currentDate().year()); }},
                            {QStringLiteral("TODAY1"), today},
                            {QStringLiteral("TODAY2"), today}};
    return lookups;
}

}  // namespace server::ipm
