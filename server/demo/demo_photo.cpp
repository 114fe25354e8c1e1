#include "demo/demo_photo.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

QByteArray workerPhoto(DemoRandom& random) {
    constexpr int kSide = 96;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(random.between(0, 359), 60, 230));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(random.between(0, 359), 120, 120));
        painter.drawEllipse(QRect(30, 14, 36, 40));
        painter.drawEllipse(QRect(12, 60, 72, 60));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw DemoError(QStringLiteral("Cannot encode a demo worker photo."));
    return png;
}
