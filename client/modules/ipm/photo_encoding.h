// The photo as it is stored: a JPEG file image at full size and a thumbnail
// that fits a 512 by 512 square, both at the encoder's default quality.
#pragma once

#include <QByteArray>
#include <QImage>

namespace photo_encoding {

QByteArray jpeg(const QImage& image);
QImage thumbnail(const QImage& image);

}  // namespace photo_encoding
