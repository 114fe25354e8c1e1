#include "standard_providers.h"

#include "ipm/ipm_providers.h"
#include "labour/labour_providers.h"

namespace server {
namespace {

using wire::Type;

Provider logProvider() {
    Provider log;
    log.kind = Provider::Kind::Execute;
    log.sql = QStringLiteral(
        "INSERT INTO module_log (username, stamp, module, action, version, processtime) "
        "VALUES (:USERNAME, :STAMP, :MODULE, :ACTION, :VERSION, :PROCESSTIME)");
    log.params = {{QStringLiteral("USERNAME"), Type::String, 32, false, Binds::ActingUser},
                  {QStringLiteral("MODULE"), Type::Integer},
                  {QStringLiteral("ACTION"), Type::String, 250},
                  {QStringLiteral("VERSION"), Type::String, 16},
                  {QStringLiteral("PROCESSTIME"), Type::Integer}};
    log.serverNow = {QStringLiteral("STAMP")};
    return log;
}

// A module appears once per group it belongs to; the employee join drops a
// user whose name is no employee's login account. SORT1 pads the sort number
// to ten digits in SQL that SQLite and PostgreSQL both read.
Provider menuProvider() {
    Provider menu;
    menu.sql = QStringLiteral(
        "SELECT g.mgroup, g.name, m.module, m.name, m.client_module, m.icon, "
        "SUBSTR('0000000000' || CAST(g.sort AS VARCHAR(10)), "
        "LENGTH(CAST(g.sort AS VARCHAR(10))) + 1, 10) || g.name, "
        "g.sort, a.email1, a.email2, a.email3, a.email4, a.email5, e.employee "
        "FROM module_access a "
        "JOIN module m ON m.module = a.module "
        "JOIN module_group mg ON mg.module = m.module "
        "JOIN menu_group g ON g.mgroup = mg.mgroup "
        "JOIN employee e ON UPPER(e.login_account) = a.username "
        "WHERE a.username = :USERNAME AND a.submodule = 0 "
        "AND m.client_module NOT BETWEEN 1000 AND 1005 "
        "ORDER BY g.sort, g.name, m.sort, m.name");
    menu.params = {{QStringLiteral("USERNAME"), Type::String, 0, true, Binds::ActingUser}};
    menu.columns = {{"MGROUP", Type::Integer}, {"MNAME", Type::String},         {"MODULE", Type::Integer},
                    {"NAME", Type::String},    {"CLIENTMODULE", Type::Integer}, {"ICON", Type::Blob},
                    {"SORT1", Type::String},   {"SORT2", Type::Integer},        {"EMAIL1", Type::String},
                    {"EMAIL2", Type::String},  {"EMAIL3", Type::String},        {"EMAIL4", Type::String},
                    {"EMAIL5", Type::String},  {"EMPLOYEE", Type::Integer}};
    return menu;
}

}  // namespace

ProviderRegistry standardProviders() {
    const Provider log = logProvider();
    // The second access-log provider writes through the second connection,
    // which here is the same database.
    ProviderRegistry all{{kLogProvider, log}, {"DSP_0002s_Log", log}, {"DSP_0003_GetMenu", menuProvider()}};
    all.merge(labourProviders());
    all.merge(ipmProviders());
    return all;
}

}  // namespace server
