// A picture file of the camera as the IPM screen takes it: upright as the
// camera held it (its EXIF orientation applied), scaled down when it has
// more pixels than a photo needs, and only once the camera has finished
// writing it.
#pragma once

#include <QImage>
#include <QString>

namespace photo_file {

struct Loaded {
    enum class State {
        Ready,       // `image` holds the picture
        Incomplete,  // still being written (a JPEG without its end): try again later
        Unusable,    // complete, but no picture can be read from it; `problem` says why
    };
    State state = State::Unusable;
    QImage image;
    QString problem;
};

// The most pixels a photo keeps: ULMIRA_PHOTO_MEGAPIXELS million.
qint64 mostPixels();

// Reads the file; safe on any thread.
Loaded load(const QString& path, qint64 mostPixels);

}  // namespace photo_file
