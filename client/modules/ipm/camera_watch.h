// The watch over the camera's picture folder after Camera is pressed: every
// 3000 ms a tick looks for the newest picture of the last 48 seconds and
// reads it on a worker thread, so the screen never waits for a large photo.
// A picture read for a watch that has stopped since (a tab change, Clear
// Photo, a reset, a save) is dropped.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

class QTimer;

class CameraWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr int kLongestMs = 90000;

    explicit CameraWatch(QObject* parent);
    ~CameraWatch() override;

    void start();
    void stop();
    bool isActive() const;
    // A picture is being read.
    bool isReading() const { return reading_; }
    // One tick: also what the timer runs.
    void TimerCameraGrabTimer();

signals:
    void stopped();
    // The newest picture, upright and at most the configured size.
    void pictureTaken(const QImage& picture);
    // A complete file that holds no picture; said once per file.
    void pictureUnusable(const QString& problem);

private:
    struct FileVersion {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileVersion&) const = default;
    };
    void read(const FileVersion& file);

    QTimer* TimerCameraGrab;
    QThreadPool reader_;
    int generation_ = 0;  // counts the stops: a reading of an older watch is dropped
    FileVersion taken_;   // the file being read or last taken
    FileVersion unusable_;
    bool reading_ = false;
};
