// The photo as it is stored: a JPEG file image and a thumbnail that fits a
// 512 by 512 square, at the encoder's default quality. The stored photo is
// kept small enough for its call to pass the server's default body limit.
#pragma once

#include <QByteArray>
#include <QImage>

namespace photo_encoding {

// The most a stored photo's JPEG may take: its call (Base64, with the
// thumbnail) then stays below the server's default body limit of 8 MiB.
inline constexpr qsizetype kMostPhotoBytes = 5 * 1024 * 1024;

QByteArray jpeg(const QImage& image, int quality = -1);
QImage thumbnail(const QImage& image);
// At the default quality when that fits in kMostPhotoBytes, else at a lower
// quality, else scaled down until it fits.
QByteArray storedJpeg(const QImage& image);

}  // namespace photo_encoding
