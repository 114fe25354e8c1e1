/*
 * Paints a gradient, then lines whose ends and colours derive only from the stroke number, so
 * equal counts give equal pictures.
 */
#include "bench_photo.h"

#include <QLinearGradient>
#include <QPainter>

namespace bench {

QImage twelveMegapixelPhoto(int strokes) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient leaf(0, 0, 4000, 3000);
    leaf.setColorAt(0, QColor(30, 110, 40));
    leaf.setColorAt(1, QColor(210, 220, 90));
    painter.fillRect(image.rect(), leaf);
    for (int i = 0; i < strokes; ++i) {
        painter.setPen(QColor::fromHsv(i * 37 % 360, 120 + i % 100, 120 + i % 130));
        // Stroke 1 runs from (1, 1919) to (729, 31).
        painter.drawLine(i % 4000, (i * 7919) % 3000, (i * 104729) % 4000, (i * 31) % 3000);
    }
    return image;
}

}  // namespace bench
