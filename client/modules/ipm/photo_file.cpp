/*
 * Reads a picture file into memory, tells a half-written JPEG from an unreadable file, and decodes
 * the rest at a limited size. load works on one copy of the bytes, so the check for the end marker
 * and the decoder see the same content even if the file grows meanwhile.
 */
#include "modules/ipm/photo_file.h"

#include "base/build_settings.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>

namespace photo_file {
namespace {

bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8"); }

// A JPEG ends with its end-of-image marker; cameras may pad after it.
bool hasEnd(const QByteArray& bytes) {
    qsizetype end = bytes.size();
    while (end > 2 && (bytes[end - 1] == '\0' || bytes[end - 1] == '\xFF')) --end;
    // A file ending in FF D9 00 00 passes, as the loop has stepped back over the two zeros. Four
    // bytes are the least that hold both a start and an end marker.
    return end >= 4 && bytes[end - 2] == '\xFF' && bytes[end - 1] == '\xD9';
}

Loaded unusable(const QString& path, const QString& why) {
    return {Loaded::State::Unusable, {}, QStringLiteral("The picture %1 cannot be used: %2").arg(path, why)};
}

}  // namespace

qint64 mostPixels() {
    bool ok = false;
    const double megapixels = build_settings::value("ULMIRA_PHOTO_MEGAPIXELS").toDouble(&ok);
    // A value that is missing, not a number, zero or negative gives 12 million pixels.
    return static_cast<qint64>((ok && megapixels > 0 ? megapixels : 12.0) * 1'000'000);
}

Loaded load(const QString& path, qint64 most) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unusable(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (isJpeg(bytes) && !hasEnd(bytes)) return {Loaded::State::Incomplete, {}, {}};

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) return unusable(path, reader.errorString());
    // Widening before the multiplication keeps a very large picture from overflowing int.
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > most) {
        // The square root spreads the reduction over both sides: 6000 by 4000 with a limit of 12
        // million gives 0.7071 and so 4242 by 2828. Cutting to whole pixels stays under the limit,
        // and the minimum of 1 keeps a very narrow picture from losing a side.
        const double factor = std::sqrt(double(most) / double(pixels));
        reader.setScaledSize(
            QSize(std::max(1, int(stored.width() * factor)), std::max(1, int(stored.height() * factor))));
    }
    QImage image;
    if (!reader.read(&image)) return unusable(path, reader.errorString());
    return {Loaded::State::Ready, image, {}};
}

}  // namespace photo_file
