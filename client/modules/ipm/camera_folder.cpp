/*
 * Finds the picture folder and scans it once per call for the newest recent file; it keeps no
 * state, so remembering what was already taken is up to the caller.
 */
#include "modules/ipm/camera_folder.h"

#include "base/build_settings.h"
#include "base/platform.h"

#include <QDir>
#include <QFileInfo>

namespace camera_folder {

QString path() {
    const QString configured = build_settings::value("ULMIRA_CAMERA_FOLDER");
    return configured.isEmpty() ? platform::picturesFolder() + QStringLiteral("/Camera Roll") : configured;
}

QString newestPicture(const QString& folder, const QDateTime& now) {
    // Seconds since the epoch, cut to even seconds as a packed file time is.
    const auto packed = [](const QDateTime& time) { return time.toSecsSinceEpoch() / 2 * 2; };
    // The limit itself is not rounded. With now at 1000 it is 952: a file of second 953 packs to
    // 952 and is skipped, one of 954 is kept. Times later than now also pass.
    const qint64 windowStart = now.toSecsSinceEpoch() - 48;
    QString newest;
    qint64 newestTime = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        const qint64 modified = packed(file.lastModified());
        if (modified <= windowStart) continue;
        if (newest.isEmpty() || modified > newestTime) {
            newest = file.absoluteFilePath();
            newestTime = modified;
        }
    }
    return newest;
}

}  // namespace camera_folder
