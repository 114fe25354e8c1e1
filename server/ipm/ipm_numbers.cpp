#include "ipm_parts.h"

namespace server::ipm {

// An aggregate answers exactly one row, also on an empty range. The range's
// bounds belong to the caller, so a number of another user never counts.
Provider highestNumberProvider(const QString& table, const QString& column) {
    Provider highest;
    highest.sql = QStringLiteral("SELECT COALESCE(MAX(%1), :USERID1) FROM %2 WHERE %1 BETWEEN :USERID2 AND :USERID3")
                      .arg(column, table);
    for (const char* name : {"USERID1", "USERID2", "USERID3"})
        highest.params.push_back({QString::fromLatin1(name), wire::Type::Integer, 0, false, Binds::OwnNumberRange});
    highest.columns = {{"LASTID", wire::Type::Integer}};
    return highest;
}

}  // namespace server::ipm
