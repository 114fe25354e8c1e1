#include "ipm_parts.h"

namespace server::ipm {

// SQLite keeps days and stamps as ISO text; PostgreSQL prints them as ISO
// text. Cutting both to ten characters needs no engine's date functions.
QString columnDay(const QString& column) {
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(40)), 1, 10)").arg(column);
}

}  // namespace server::ipm
