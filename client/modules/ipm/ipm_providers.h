// The IPM module's provider contract as the screen relies on it: names, the
// user's number range, and the record insert's typed parameter list.
#pragma once

#include "remote/row_set.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class RowSet;

namespace ipm_providers {

inline const QString kLookups = QStringLiteral("DSP_0012_IPM_LOOKUPS");
inline const QString kAddRecord = QStringLiteral("DSP_0013_IPM_ADD");
inline const QString kNewRecordId = QStringLiteral("D0016_NewIPMID");
inline const QString kLastPunch = QStringLiteral("D0017_LastPunch");
inline const QString kNewPhotoId = QStringLiteral("D0018_NewIPMPhotoID");
inline const QString kAddPhoto = QStringLiteral("D0019_IPMAddPhoto");
inline const QString kLinkPhoto = QStringLiteral("D0020_IPMAddPhotoID");
// Ours: a record of the Scouting, Mapping, Maintenance or Application template.
inline const QString kAddTemplateRecord = QStringLiteral("D0058_IPMAddTemplateRecord");
// Ours: a place an Application record covered.
inline const QString kAddRecordPlace = QStringLiteral("D0059_IPMAddRecordPlace");

// The numbers a user draws from: the user number followed by "00000" up to
// the same followed by "99999".
struct NumberRange {
    qint32 first = 0;
    qint32 last = 0;
};
// Nothing when the range does not fit a 32-bit number (a user above 21473)
// or the user number is negative.
std::optional<NumberRange> numberRangeOf(qint32 user);

// The highest number in the range from a number provider (`LASTID`), the
// range's first value when it holds none.
qint32 lastNumber(RowSet& rowSet, const QString& provider, const NumberRange& range);

// The record insert's 55 parameters in their declared order and types, all
// null until set. Setting an unknown name is a programming error.
class RecordParams {
public:
    RecordParams();

    void setInteger(const QString& name, std::optional<qint32> value);
    void setFloat(const QString& name, double value);
    void setDate(const QString& name, std::optional<QDate> value);
    void setDateTime(const QString& name, const QDateTime& value);  // invalid: null
    void setString(const QString& name, const QString& value);
    void setWideString(const QString& name, const QString& value);

    const std::vector<ProviderParam>& list() const { return params_; }

private:
    ProviderParam& slot(const QString& name, wire::Type type);

    std::vector<ProviderParam> params_;
};

}  // namespace ipm_providers
