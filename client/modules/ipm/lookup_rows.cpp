/*
 * Copies the provider's rows into plain LookupRow values and turns a row's response text into a
 * number. Both number readers trim the text first and throw through badSetting when it does not
 * parse, so an empty response is refused rather than read as zero.
 */
#include "modules/ipm/lookup_rows.h"

#include "modules/ipm/ipm_providers.h"

#include "remote/providers.h"

#include <QLocale>

#include <stdexcept>

namespace {

[[noreturn]] void badSetting(const LookupRow& row, const char* kind) {
    throw std::runtime_error(QStringLiteral("Template setting %1 (\"%2\") is not %3.")
                                 .arg(row.lookup)
                                 .arg(row.response, QString::fromLatin1(kind))
                                 .toStdString());
}

}  // namespace

std::vector<LookupRow> openLookups(RowSet& rowSet) {
    OpenProvider(rowSet, ipm_providers::kLookups, {});
    std::vector<LookupRow> rows;
    rows.reserve(static_cast<std::size_t>(rowSet.RecordCount()));
    for (; !rowSet.Eof(); rowSet.Next())
        rows.push_back({rowSet.AsInteger("GROUPTYPE"), rowSet.AsInteger("LOOKUP"), rowSet.AsString("RESPONSE")});
    return rows;
}

int settingInteger(const LookupRow& row) {
    bool ok = false;
    const int value = row.response.trimmed().toInt(&ok);
    if (!ok) badSetting(row, "a whole number");
    return value;
}

int settingDecimal(const LookupRow& row) {
    bool ok = false;
    const double value = QLocale().toDouble(row.response.trimmed(), &ok);
    if (!ok) badSetting(row, "a number");
    // The cast drops the fraction and does not round: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int>(value);
}
