// The labour providers as this screen calls them: names and parameter lists,
// each parameter in the place the server's statement uses it.
#pragma once

#include "remote/row_set.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace labour_providers {

using Params = std::vector<ProviderParam>;

// The worker list of a filter (0 all, 1 present, 2 absent, 3 to check); any
// other filter gets the whole list.
QString workerListProvider(int filter);
Params workerListParams(const QDate& day, const QString& username);

// A day's punches with who changed each one last on record.
inline const QString Punches = QStringLiteral("LM_Punches");
Params punchesParams(int employee, const QDate& day);

inline const QString WorkerInfo = QStringLiteral("DSP_0010_WorkerInfo");
Params workerInfoParams(const QDate& day, int employee);

inline const QString ActivityList = QStringLiteral("D0014_ActivityList");
Params activityListParams(int employee);

inline const QString LabourLookups = QStringLiteral("D0021_Labour_Lookups");

inline const QString WorkHistory = QStringLiteral("D0022_WorkHistory");
Params workHistoryParams(int employee, int displayType);

inline const QString WorkerNotes = QStringLiteral("D0023_WorkerNotes");
Params workerNotesParams(int employee);

inline const QString AddWorkerNote = QStringLiteral("D0024_AddWorkerNote");
Params addNoteParams(int employee, const QString& comment, const QDate& noteDate, const QString& modifier);

inline const QString DelWorkerNote = QStringLiteral("D0025_DelWorkerNote");
Params deleteNoteParams(int employee, const QDate& noteDate, const QDateTime& modified, const QString& modifier);

inline const QString WorkerPhotos = QStringLiteral("D0026_WorkerPhotos");
Params workerPhotoParams(int employee);

// Our own providers beyond the client contract; each acts as the session's user.
inline const QString ShiftExceptions = QStringLiteral("LM_ShiftExceptions");
Params shiftExceptionsParams(const QDate& from, const QDate& to, bool reviewedToo);

inline const QString MarkReviewed = QStringLiteral("LM_MarkReviewed");
Params markReviewedParams(int employee, const QDate& workday, const QString& kind, const QString& note);

// Punch writes on record: each names a reason of the served list and may carry a comment.
inline const QString PunchReasons = QStringLiteral("LM_PunchReasons");
struct Because {
    int reason = 0;
    QString comment;  // empty: none
};

inline const QString AddPunch = QStringLiteral("LM_AddPunch");
struct NewPunch {
    int employee = 0;
    QDateTime starting;
    int activity = 0;
    int greenhouse = 0;
    int phase = 0;
    int path = 0;
    // Without one the server stores the worker's default station.
    std::optional<int> station;
};
Params addPunchParams(const NewPunch& punch, const Because& because);

inline const QString VoidPunch = QStringLiteral("LM_VoidPunch");
inline const QString RestorePunch = QStringLiteral("LM_RestorePunch");
Params punchParams(int workId, const Because& because);

// Voids the punch and adds its corrected copy as one change.
inline const QString ChangePunch = QStringLiteral("LM_ChangePunch");
Params changePunchParams(int workId, const QDateTime& starting, int activity, const Because& because);

inline const QString PunchHistory = QStringLiteral("LM_PunchHistory");
Params punchHistoryParams(int workId);

inline const QString VisibleTeams = QStringLiteral("LM_VisibleTeams");
inline const QString CrewDay = QStringLiteral("LM_CrewDay");
Params crewDayParams(int team, const QDate& day);

// Worker numbers below this are no workers (clocks, test numbers).
inline constexpr int kFirstWorker = 1000;

}  // namespace labour_providers
