/*
 * Polls the camera folder with a timer and hands each new file to a single worker thread, whose
 * result is posted back to this object's thread. The state members are touched only on that
 * thread, so they need no lock. stop() raises generation_, which makes the result of an unfinished
 * read worthless when it arrives.
 */
#include "modules/ipm/camera_watch.h"

#include "modules/ipm/camera_folder.h"
#include "modules/ipm/photo_file.h"

#include "app/tag.h"

#include <QFileInfo>
#include <QTimer>

CameraWatch::CameraWatch(QObject* parent) : QObject(parent), TimerCameraGrab(new QTimer(this)) {
    setObjectName(QStringLiteral("CameraWatch"));
    TimerCameraGrab->setObjectName(QStringLiteral("TimerCameraGrab"));
    TimerCameraGrab->setInterval(kIntervalMs);
    reader_.setMaxThreadCount(1);
    connect(TimerCameraGrab, &QTimer::timeout, this, &CameraWatch::TimerCameraGrabTimer);
}

// The worker's lambda uses this object, so a running read must end before the members go.
CameraWatch::~CameraWatch() {
    ++generation_;
    reader_.waitForDone();
}

void CameraWatch::start() {
    setTag(TimerCameraGrab, 0);
    TimerCameraGrab->start();
}

// A read under way is not interrupted, only disowned. Forgetting taken_ lets the next watch take
// the same file again, while unusable_ is kept so its problem is not reported twice.
void CameraWatch::stop() {
    ++generation_;
    taken_ = {};
    reading_ = false;
    TimerCameraGrab->stop();
    emit stopped();
}

bool CameraWatch::isActive() const { return TimerCameraGrab->isActive(); }

void CameraWatch::TimerCameraGrabTimer() {
    // The tag counts the ticks since start(). Tick 30 gives 90000 ms, which is not over the limit,
    // so the 31st is the last.
    const int ticks = tagOf(TimerCameraGrab) + 1;
    setTag(TimerCameraGrab, ticks);
    // The last tick still looks; a picture it finds still arrives.
    if (kIntervalMs * ticks > kLongestMs) {
        TimerCameraGrab->stop();
        emit stopped();
    }
    const QString path = camera_folder::newestPicture(camera_folder::path(), QDateTime::currentDateTime());
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    const FileVersion file{path, info.lastModified(), info.size()};
    // The picture taken already is not read again; one read at a time.
    if (reading_ || file == taken_ || file == unusable_) return;
    read(file);
}

void CameraWatch::read(const FileVersion& file) {
    taken_ = file;
    reading_ = true;
    const int generation = generation_;
    // Fetched here and passed by value, like the file and the generation.
    const qint64 most = photo_file::mostPixels();
    reader_.start([this, file, generation, most] {
        photo_file::Loaded loaded = photo_file::load(file.path, most);
        // Runs the handler on this object's thread, where members may be changed and signals
        // emitted.
        QMetaObject::invokeMethod(this, [this, file, generation, loaded = std::move(loaded)] {
            if (generation != generation_) return;
            reading_ = false;
            switch (loaded.state) {
            case photo_file::Loaded::State::Ready: emit pictureTaken(loaded.image); break;
            case photo_file::Loaded::State::Incomplete: taken_ = {}; break;  // the next tick tries again
            case photo_file::Loaded::State::Unusable:
                taken_ = {};
                unusable_ = file;
                emit pictureUnusable(loaded.problem);
                break;
            }
        });
    });
}
