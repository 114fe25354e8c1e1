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

inline const QString RawPunches = QStringLiteral("DSP_0009_RawPunches");
Params rawPunchesParams(int employee, const QDate& day);

inline const QString WorkerInfo = QStringLiteral("DSP_0010_WorkerInfo");
Params workerInfoParams(const QDate& day, int employee);

inline const QString LabourToggle = QStringLiteral("D0011_LabourToggle");
Params toggleParams(int newType, int employee, const QDateTime& starting, int activity, int presentType);

inline const QString ActivityList = QStringLiteral("D0014_ActivityList");
Params activityListParams(int employee);

inline const QString AddPunch = QStringLiteral("D0015_AddPunch");
struct NewPunch {
    int employee = 0;
    QDate day;
    QTime time;
    int activity = 0;
    int greenhouse = 0;
    int phase = 0;
    int path = 0;
    int shift = 0;
    int team = 0;
    QString modifier;
    // Sent after the 17 as STATION; without one the server stores the worker's default station.
    std::optional<int> station;
};
Params addPunchParams(const NewPunch& punch);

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

// Row types of work rows.
inline constexpr int kVoided = -11;
inline constexpr int kLive = 0;

// Worker numbers below this are no workers (clocks, test numbers).
inline constexpr int kFirstWorker = 1000;

}  // namespace labour_providers
