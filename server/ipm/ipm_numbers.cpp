#include "ipm_parts.h"

namespace server::ipm {
namespace {

// Numbers a tablet reserved count as used, so that nobody else draws them:
// the highest of a range is the highest stored or reserved, each looked up
// through its own index.
QString highestUsed(const NumberSeries& series, const QString& empty, const QString& first, const QString& last) {
    return QStringLiteral(
               "SELECT COALESCE(MAX(used.n), %1) AS n FROM ("
               "SELECT MAX(%2) AS n FROM %3 WHERE %2 BETWEEN %4 AND %5 "
               "UNION ALL SELECT MAX(last_number) FROM ipm_number_block "
               "WHERE series = '%6' AND last_number BETWEEN %4 AND %5) used")
        .arg(empty, series.column, series.table, first, last, series.name);
}

ProviderParam ownNumber(const char* name) {
    return {QString::fromLatin1(name), wire::Type::Integer, 0, false, Binds::OwnNumberRange};
}

}  // namespace

const NumberSeries kRecordNumbers{QStringLiteral("record"), QStringLiteral("ipm_record"), QStringLiteral("ipmid")};
const NumberSeries kPhotoNumbers{QStringLiteral("photo"), QStringLiteral("ipm_photo"), QStringLiteral("photo_id")};

// An aggregate answers exactly one row, also on an empty range. The range's
// bounds belong to the caller, so a number of another user never counts.
Provider highestNumberProvider(const NumberSeries& series) {
    Provider highest;
    highest.sql = highestUsed(series, QStringLiteral(":USERID1"), QStringLiteral(":USERID2"), QStringLiteral(":USERID3"));
    for (const char* name : {"USERID1", "USERID2", "USERID3"}) highest.params.push_back(ownNumber(name));
    highest.columns = {{"LASTID", wire::Type::Integer}};
    return highest;
}

// The next block above everything used or reserved in the user's range,
// for the tablet that asked. The key on (series, first_number) refuses a
// second tablet that raced for the same block; no row when the range is
// used up.
Provider reserveNumbersProvider(const NumberSeries& series) {
    Provider reserve;
    reserve.writes = true;
    reserve.sql = QStringLiteral(
                      "INSERT INTO ipm_number_block (series, first_number, last_number, username, tablet, modified) "
                      "SELECT '%1', highest.n + 1, CASE WHEN highest.n + %2 < :LASTID THEN highest.n + %2 ELSE :LASTID END, "
                      ":USERNAME, :TABLET, :MODIFIED FROM (%3) highest WHERE highest.n < :LASTID "
                      "RETURNING first_number, last_number")
                      .arg(series.name)
                      .arg(kReservedBlock)
                      .arg(highestUsed(series, QStringLiteral(":FIRSTID"), QStringLiteral(":FIRSTID"),
                                       QStringLiteral(":LASTID")));
    reserve.params = {ownNumber("FIRSTID"),
                      ownNumber("LASTID"),
                      {QStringLiteral("TABLET"), wire::Type::String, 64},
                      {QStringLiteral("USERNAME"), wire::Type::String, 32, true, Binds::ActingUser}};
    reserve.columns = {{"FIRST_NUMBER", wire::Type::Integer}, {"LAST_NUMBER", wire::Type::Integer}};
    reserve.serverNow = {QStringLiteral("MODIFIED")};
    return reserve;
}

}  // namespace server::ipm
