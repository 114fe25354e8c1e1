// The pieces the ipm registry is assembled from, one file each.
#pragma once

#include "providers.h"

namespace server::ipm {

// Text forms of days that compare the same on SQLite and PostgreSQL: "yyyy-MM-dd".
// A placeholder bound to the server's time, cut to its day.
QString serverDay(const QString& placeholder);
// A DATE or TIMESTAMP column, cut to its day.
QString columnDay(const QString& column);

Provider lookupsProvider();
Provider addRecordProvider();
Provider highestNumberProvider(const QString& table, const QString& column);
Provider lastPunchProvider();
Provider addPhotoProvider();
Provider linkPhotoProvider();

Provider toDoListProvider();
Provider photoThumbnailProvider();
Provider historyProvider();
Provider stickyCardWeeksProvider();

}  // namespace server::ipm
