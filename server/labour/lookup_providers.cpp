// The labour screen's pick lists in one answer: stations and group 15 as
// stored, and greenhouses, phases and paths shaped as lookup rows.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

Provider labourLookups() {
    // UNION drops the duplicates; the fiscal week is the one containing today.
    Provider lookups = rowsProvider(
        QStringLiteral("SELECT u.group_type, u.lookup, u.sort_order, u.response FROM ("
                       "SELECT group_type, lookup, sort_order, response FROM shared_lookup WHERE group_type IN (2, 15) "
                       "UNION SELECT 1001, greenhouse, 0, long_name FROM greenhouse WHERE fiscal_year = :THISYEAR "
                       "UNION SELECT 1002, phase, 0, long_name FROM phase "
                       "UNION SELECT 1007, pa.path, pa.path, pa.name FROM path pa "
                       "JOIN period pe ON pe.fiscal_year = pa.fiscal_year AND pe.week_number = pa.week_number "
                       "WHERE pe.category = 'WKS' AND pe.start_date <= :TODAY1 AND pe.end_date >= :TODAY2"
                       ") u ORDER BY u.group_type DESC, u.sort_order, u.response, u.lookup"),
        {},
        {{"GROUPTYPE", Type::Integer},
         {"LOOKUP", Type::Integer},
         {"SORTORDER", Type::Integer},
         {"RESPONSE", Type::String}});
    lookups.serverValues = {serverYear(QStringLiteral("THISYEAR")), serverDay(QStringLiteral("TODAY1"), 0),
                            serverDay(QStringLiteral("TODAY2"), 0)};
    return lookups;
}

}  // namespace

ProviderRegistry lookupProviders() { return {{"D0021_Labour_Lookups", labourLookups()}}; }

}  // namespace server::labour
