#include "ipm_parts.h"

namespace server::ipm {

// The left joins keep an employee without live punches as one row of nulls;
// an unknown account matches no employee and gives no row.
Provider lastPunchProvider() {
    Provider last;
    last.sql = QStringLiteral(
        "SELECT e.employee, w.starting, w.greenhouse, w.phase, w.path, w.activity, a.name "
        "FROM employee e "
        "LEFT JOIN work_data w ON w.employee = e.employee AND w.timetype = 0 AND w.starting = "
        "(SELECT MAX(x.starting) FROM work_data x WHERE x.employee = e.employee AND x.timetype = 0) "
        "LEFT JOIN activity a ON a.activity = w.activity "
        "WHERE UPPER(e.login_account) = :USERNAME "
        "ORDER BY e.employee, w.work_id DESC");
    last.params = {{QStringLiteral("USERNAME"), wire::Type::String, 0, true, Binds::ActingUser}};
    last.columns = {{"EMPLOYEE", wire::Type::Integer},   {"STARTING", wire::Type::DateTime},
                    {"GREENHOUSE", wire::Type::Integer}, {"PHASE", wire::Type::Integer},
                    {"PATH", wire::Type::Integer},       {"ACTIVITY", wire::Type::Integer},
                    {"NAME", wire::Type::String}};
    return last;
}

}  // namespace server::ipm
