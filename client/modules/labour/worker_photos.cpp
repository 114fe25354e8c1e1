/*
 * Builds the text keys of the photo cache, keeps or drops pictures under them, and paints the
 * placeholder in proportion to the requested size.
 */
#include "modules/labour/worker_photos.h"

#include <QPainter>
#include <QPainterPath>

QString WorkerPhotoCache::keyOf(const QString& targetDatabase, int employee) {
    return targetDatabase + QLatin1Char('/') + QString::number(employee);
}

// Can't clash with a worker's key, which ends in a number: "Main/42" against "Main/Missing".
QString WorkerPhotoCache::missingKey(const QString& targetDatabase) {
    return targetDatabase + QStringLiteral("/Missing");
}

void WorkerPhotoCache::store(const QString& key, const QPixmap& photo) {
    if (photo.isNull()) {
        photos_.remove(key);
    } else {
        photos_.insert(key, photo);
    }
}

QPixmap placeholderPhoto(const QSize& size) {
    QPixmap picture(size);
    picture.fill(QColor(0x3a, 0x3f, 0x44));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8a, 0x93, 0x9b));
    const double w = size.width(), h = size.height();
    painter.drawEllipse(QPointF(w / 2, h * 0.36), w * 0.2, w * 0.2);
    QPainterPath shoulders;
    // At 100 by 100 this spans y 62 to 112, so the picture's edge cuts the shoulders off below.
    shoulders.addRoundedRect(QRectF(w * 0.18, h * 0.62, w * 0.64, h * 0.5), w * 0.25, w * 0.25);
    painter.drawPath(shoulders);
    return picture;
}
