// What every record of a press shares, taken at the press: where the scout
// stands and who reports it on which punch.
#pragma once

#include "modules/ipm/ipm_location.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/record_save.h"

#include <QDateTime>
#include <QString>

struct RecordContext {
    IpmLocation::Values location;
    qint32 user = 0;
    qint32 activity = 0;
    QDateTime starting;
    QString username;

    // Refused with a message naming the first place a record needs and
    // lacks: greenhouse, phase, path and post, and the zone where asked.
    void requirePlace(bool withZone) const;
    // An empty save of this user, refused when he has no number range.
    RecordSave newSave() const;
    // The place, reporter and notes every template's record carries.
    void fillCommon(ipm_providers::RecordParams& params, const QString& comments, const QString& resolution) const;
};
