// The pieces the ipm registry is assembled from, one file each.
#pragma once

#include "providers.h"

namespace server::ipm {

// The menu module whose users may read and write the providers of ours.
constexpr int kIpmModule = 217;

// A DATE or TIMESTAMP column cut to its day, as text that compares the same
// on SQLite and PostgreSQL: "yyyy-MM-dd".
QString columnDay(const QString& column);
// What a record is: a sticky-card count, or an IPM Issue. Records made with
// a template of ours say so; the two original templates are told apart by
// their measurements (an issue fills DATA2, a card only DATA1).
QString stickyCardCondition();
QString issueCondition();
// The record's template, 1 (IPM Issue) to 6 (Application), as SQL.
QString recordKind();

Provider lookupsProvider();
Provider addRecordProvider();
// A series of numbers drawn from a user's range: IPM records, IPM photos.
struct NumberSeries {
    QString name;  // in ipm_number_block
    QString table;
    QString column;
};
extern const NumberSeries kRecordNumbers;
extern const NumberSeries kPhotoNumbers;
// Numbers a tablet reserves at once, to draw while the server cannot be reached.
inline constexpr int kReservedBlock = 50;

Provider highestNumberProvider(const NumberSeries& series);
Provider reserveNumbersProvider(const NumberSeries& series);
Provider lastPunchProvider();
Provider addPhotoProvider();
Provider linkPhotoProvider();

Provider toDoListProvider();
Provider photoThumbnailProvider();
Provider historyProvider();
Provider stickyCardWeeksProvider();

Provider cardDayWeeksProvider();
Provider thresholdsProvider();
Provider heatMapProvider();
Provider placeLightsProvider();
Provider greenhouseLightsProvider();
Provider openItemsProvider();
Provider resolveProvider();
Provider recordHistoryProvider();
Provider addTemplateRecordProvider();
Provider addRecordPlaceProvider();
Provider treatmentsProvider();
Provider treatmentEffectProvider();

}  // namespace server::ipm
