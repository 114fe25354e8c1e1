// The folder the camera program saves into, and the picture a watch tick takes.
#pragma once

#include <QDateTime>
#include <QString>

namespace camera_folder {

// ULMIRA_CAMERA_FOLDER when set, else "Camera Roll" in the Pictures folder.
QString path();

// The ordinary file of `folder` modified most recently within the 48 seconds
// before `now`, times compared at the file system's 2-second resolution (a
// later file must be strictly later; the first in name order wins a tie).
// Empty when there is none.
QString newestPicture(const QString& folder, const QDateTime& now);

}  // namespace camera_folder
