/*
 * Encodes photos as JPEG in memory and shrinks those that come out too large. storedJpeg first
 * lowers the quality at full size and gives up pixels only after that.
 */
#include "modules/ipm/photo_encoding.h"

#include <QBuffer>

#include <stdexcept>

namespace photo_encoding {

QByteArray jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality)) throw std::runtime_error("The photo could not be encoded as JPEG.");
    return bytes;
}

QImage thumbnail(const QImage& image) { return image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation); }

QByteArray storedJpeg(const QImage& image) {
    for (const int quality : {-1, 60, 45}) {
        QByteArray bytes = jpeg(image, quality);
        if (bytes.size() <= kMostPhotoBytes) return bytes;
    }
    QImage smaller = image;
    for (;;) {
        // Both sides shrink to 0.8 of the previous round, leaving about 64% of the pixels: 4000 by
        // 3000 becomes 3200 by 2400, then 2560 by 1920.
        smaller = smaller.scaled(smaller.size() * 0.8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes = jpeg(smaller, 45);
        if (bytes.size() <= kMostPhotoBytes) return bytes;
    }
}

}  // namespace photo_encoding
