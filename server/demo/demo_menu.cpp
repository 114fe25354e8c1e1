/*
 * Fills the menu tables from two constant lists and then grants the demo users access. writeMenu()
 * writes the groups, then each module with its group memberships, and leaves the access rows to
 * writeAccess(). Both go through kModules, so a module added there appears in the menu tables and
 * is open to SUPER without further changes.
 */
#include "demo/demo_menu.h"

namespace {

// The mgroup number is what the group lists in kModules refer to.
struct GroupRow {
    int mgroup;
    const char* name;
    int sort;
};
const GroupRow kGroups[] = {
    {1, "Labour", 10},         {2, "Crop Protection", 20},    {3, "Reports", 30},
    {4, "Administration", 40}, {9, "System Information", 90},
};

// Client module 0 and 300/301 are shown but not available; 1000 to 1005 never show.
struct ModuleRow {
    // module_group has no sort column, so a module has one sort value for all its groups: 191
    // carries 20 in both 1 and 3. An empty group list, as for 500, gives a module without any
    // membership.
    int module;
    const char* name;
    int clientModule;
    int sort;
    std::vector<int> groups;
};
const ModuleRow kModules[] = {
    {190, "Labour Manager", 190, 10, {1}},  {191, "Daily Attendance", 0, 20, {1, 3}},
    {217, "IPM Records", 217, 10, {2}},     {218, "Spray Planner", 300, 20, {2}},
    {310, "Yield Forecast", 301, 10, {3}},  {400, "User Administration", 1000, 10, {4}},
    {401, "Payroll Export", 1003, 20, {4}}, {402, "Server Console", 1005, 20, {9}},
    {500, "Climate Monitor", 0, 10, {}},    {999, "Refresh Menu", 999, 10, {9}},
};

// Rows under this number grant no module; their submodule column holds a team number instead.
constexpr int kTeamVisibility = -5;

void writeAccess(DemoContext& context) {
    TableWriter access(context.db, QStringLiteral("module_access"),
                       {"username", "module", "submodule", "email1", "email2"});
    const QString super = QStringLiteral("SUPER");
    const QString mail = QStringLiteral("ruth.halvorsen@ulmira.local");
    // SUPER gets every module with submodule 0; mail addresses are set only for 190 and are null
    // for the others.
    for (const ModuleRow& module : kModules)
        access.add({super, module.module, 0, module.module == 190 ? QVariant(mail) : QVariant(),
                    module.module == 190 ? QVariant(QStringLiteral("labour@ulmira.local")) : QVariant()});
    // One row for each team from 1 up to the number set by the scale.
    for (int team = 1; team <= context.scale.supervisorTeams; ++team)
        access.add({super, kTeamVisibility, team, QVariant(), QVariant()});
    access.add({QStringLiteral("SCOUT"), 217, 0, QVariant(QStringLiteral("ipm@ulmira.local")), QVariant()});
}

}  // namespace

void writeMenu(DemoContext& context) {
    TableWriter groups(context.db, QStringLiteral("menu_group"), {"mgroup", "name", "sort"});
    for (const GroupRow& group : kGroups) groups.add({group.mgroup, QString::fromUtf8(group.name), group.sort});

    TableWriter modules(context.db, QStringLiteral("module"), {"module", "name", "client_module", "icon", "sort"});
    TableWriter membership(context.db, QStringLiteral("module_group"), {"module", "mgroup"});
    for (const ModuleRow& module : kModules) {
        // The icon is a null that still has the type of a byte array, so the column's type is not
        // lost.
        modules.add({module.module, QString::fromUtf8(module.name), module.clientModule,
                     QVariant(QMetaType::fromType<QByteArray>()), module.sort});
        for (int group : module.groups) membership.add({module.module, group});
    }
    writeAccess(context);
}
