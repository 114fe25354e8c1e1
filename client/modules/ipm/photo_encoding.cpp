#include "modules/ipm/photo_encoding.h"

#include <QBuffer>

#include <stdexcept>

namespace photo_encoding {

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG")) throw std::runtime_error("The photo could not be encoded as JPEG.");
    return bytes;
}

QImage thumbnail(const QImage& image) { return image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation); }

}  // namespace photo_encoding
