/*
 * Turns typed arguments into the ordered parameter lists of the provider calls and picks the
 * worker list's provider by filter. The functions keep no state and call nothing remote; the
 * caller pairs each list with a provider name from the header. Punch writes go through withReason,
 * which puts the reason and comment behind the call's own parameters, so a new parameter must be
 * placed with that order in mind.
 */
#include "modules/labour/labour_providers.h"

namespace labour_providers {

QString workerListProvider(int filter) {
    switch (filter) {
    case 1: return QStringLiteral("DSP_0001_Workers_Present");
    case 2: return QStringLiteral("DSP_0001_Workers_Absent");
    case 3: return QStringLiteral("DSP_0001_Workers_Check");
    // Filter 0 has no case of its own and lands here together with values such as -1 or 4, so an
    // odd stored setting still names a provider.
    default: return QStringLiteral("DSP_0001_Workers");
    }
}

Params workerListParams(const QDate& day, const QString& username) {
    // The one day is bound four times, under four names; a change to how the day is passed must
    // reach all four.
    return {
        ProviderParam::Date(QStringLiteral("STARTDATE1"), day), ProviderParam::Date(QStringLiteral("STARTDATE2"), day),
        ProviderParam::Date(QStringLiteral("STARTDATE3"), day), ProviderParam::Date(QStringLiteral("STARTDATE4"), day),
        ProviderParam::String(QStringLiteral("USERNAME1"), username)};
}

Params punchesParams(int employee, const QDate& day) {
    return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee),
            ProviderParam::Date(QStringLiteral("DAY"), day)};
}

Params workerInfoParams(const QDate& day, int employee) {
    return {ProviderParam::Date(QStringLiteral("STARTDATE1"), day),
            ProviderParam::Date(QStringLiteral("STARTDATE2"), day),
            ProviderParam::Integer(QStringLiteral("EMPLOYEE1"), employee)};
}

Params activityListParams(int employee) {
    // The number travels as text here, 1234 as "1234", although workerInfoParams sends a parameter
    // of the same name as an integer.
    return {ProviderParam::String(QStringLiteral("EMPLOYEE1"), QString::number(employee))};
}

Params workHistoryParams(int employee, int displayType) {
    // Both employee parameters carry the same worker, so they must be changed together.
    return {ProviderParam::Integer(QStringLiteral("EMPLOYEE1"), employee),
            ProviderParam::Integer(QStringLiteral("EMPLOYEE2"), employee),
            ProviderParam::Integer(QStringLiteral("DISPTYPE"), displayType)};
}

Params workerNotesParams(int employee) { return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee)}; }

Params addNoteParams(int employee, const QString& comment, const QDate& noteDate, const QString& modifier) {
    return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee),
            ProviderParam::WideString(QStringLiteral("COMMENT"), comment),
            ProviderParam::Date(QStringLiteral("NOTEDATE"), noteDate),
            ProviderParam::String(QStringLiteral("MODIFIER"), modifier)};
}

// No note id is sent: worker, note date, modification time and modifier together tell which note
// is meant, so pass them as they stand on the loaded note.
Params deleteNoteParams(int employee, const QDate& noteDate, const QDateTime& modified, const QString& modifier) {
    return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee),
            ProviderParam::Date(QStringLiteral("NOTEDATE"), noteDate),
            ProviderParam::DateTime(QStringLiteral("MODIFIED"), modified),
            ProviderParam::String(QStringLiteral("MODIFIER"), modifier)};
}

Params workerPhotoParams(int employee) { return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee)}; }

Params shiftExceptionsParams(const QDate& from, const QDate& to, bool reviewedToo) {
    return {ProviderParam::Date(QStringLiteral("FROMDATE"), from), ProviderParam::Date(QStringLiteral("TODATE"), to),
            ProviderParam::Integer(QStringLiteral("REVIEWED"), reviewedToo ? 1 : 0)};
}

Params markReviewedParams(int employee, const QDate& workday, const QString& kind, const QString& note) {
    return {ProviderParam::Integer(QStringLiteral("EMPLOYEE"), employee),
            ProviderParam::Date(QStringLiteral("WORKDAY"), workday), ProviderParam::String(QStringLiteral("KIND"), kind),
            ProviderParam::WideString(QStringLiteral("NOTE"), note)};
}

namespace {

// Takes the list by value, so a temporary from the caller is extended and handed back without
// touching any other list. Both entries are added even for reason 0 or an empty comment, which
// keeps the length and order the same for each call.
Params withReason(Params params, const Because& because) {
    params.push_back(ProviderParam::Integer(QStringLiteral("REASON"), because.reason));
    params.push_back(ProviderParam::WideString(QStringLiteral("COMMENT"), because.comment));
    return params;
}

}  // namespace

Params addPunchParams(const NewPunch& punch, const Because& because) {
    Params params = withReason({ProviderParam::Integer(QStringLiteral("EMPLOYEE"), punch.employee),
                                ProviderParam::DateTime(QStringLiteral("STARTING"), punch.starting),
                                ProviderParam::Integer(QStringLiteral("ACTIVITY"), punch.activity),
                                ProviderParam::Integer(QStringLiteral("GREENHOUSE"), punch.greenhouse),
                                ProviderParam::Integer(QStringLiteral("PHASE"), punch.phase),
                                ProviderParam::Integer(QStringLiteral("PATH"), punch.path)},
                               because);
    // The station goes last and only when set: the list has 8 entries without it and 9 with it.
    // The test is for presence, not value, so station 0 is still sent.
    if (punch.station) params.push_back(ProviderParam::Integer(QStringLiteral("STATION"), *punch.station));
    return params;
}

// Serves both voiding and restoring, which differ only in the provider name the caller uses.
Params punchParams(int workId, const Because& because) {
    return withReason({ProviderParam::Integer(QStringLiteral("WORKID"), workId)}, because);
}

// The work id names the punch being replaced, while the start and activity are the corrected
// values. Greenhouse, phase and path are not among the parameters, so this call cannot correct
// them.
Params changePunchParams(int workId, const QDateTime& starting, int activity, const Because& because) {
    return withReason({ProviderParam::Integer(QStringLiteral("WORKID"), workId),
                       ProviderParam::DateTime(QStringLiteral("STARTING"), starting),
                       ProviderParam::Integer(QStringLiteral("ACTIVITY"), activity)},
                      because);
}

Params punchHistoryParams(int workId) { return {ProviderParam::Integer(QStringLiteral("WORKID"), workId)}; }

Params crewDayParams(int team, const QDate& day) {
    return {ProviderParam::Integer(QStringLiteral("TEAM"), team), ProviderParam::Date(QStringLiteral("DAY"), day)};
}

}  // namespace labour_providers
