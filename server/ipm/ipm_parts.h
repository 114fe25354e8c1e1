// The pieces the ipm registry is assembled from, one file each.
#pragma once

#include "providers.h"

namespace server::ipm {

// A DATE or TIMESTAMP column cut to its day, as text that compares the same
// on SQLite and PostgreSQL: "yyyy-MM-dd".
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
