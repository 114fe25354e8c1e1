#include "ipm_parts.h"

namespace server::ipm {

// SQLite keeps days and stamps as ISO text; PostgreSQL prints them as ISO
// text. Cutting both to ten characters needs no engine's date functions.
QString columnDay(const QString& column) {
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(40)), 1, 10)").arg(column);
}

QString stickyCardCondition() {
    return QStringLiteral("(r.ipmtemplate = 2 OR (r.ipmtemplate IS NULL AND r.data2 IS NULL))");
}

QString issueCondition() {
    return QStringLiteral("(r.ipmtemplate = 1 OR (r.ipmtemplate IS NULL AND r.data2 IS NOT NULL))");
}

QString recordKind() {
    return QStringLiteral("COALESCE(r.ipmtemplate, CASE WHEN r.data2 IS NULL THEN 2 ELSE 1 END)");
}

}  // namespace server::ipm
