#include "demo/demo_ipm_photos.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 80)) throw DemoError(QStringLiteral("Cannot encode a demo IPM photo."));
    return bytes;
}

void drawLeaf(QPainter& painter, DemoRandom& random, const QRect& area) {
    painter.fillRect(area, QColor::fromHsv(random.between(90, 130), 90, 70));
    painter.setBrush(QColor::fromHsv(random.between(85, 115), 170, 170));
    painter.drawEllipse(area.adjusted(120, 60, -120, -60));
    painter.setBrush(QColor::fromHsv(50, 200, 220));
    for (int spot = random.between(8, 30); spot > 0; --spot)
        painter.drawEllipse(QPoint(random.between(250, 770), random.between(180, 590)), 11, 8);
}

void drawCard(QPainter& painter, DemoRandom& random, const QRect& area) {
    painter.fillRect(area, QColor(60, 60, 55));
    const QRect card = area.adjusted(180, 80, -180, -80);
    painter.fillRect(card, QColor(235, 220, 40));
    painter.setPen(QPen(QColor(150, 140, 30), 2));
    for (int x = card.left(); x < card.right(); x += 40) painter.drawLine(x, card.top(), x, card.bottom());
    for (int y = card.top(); y < card.bottom(); y += 40) painter.drawLine(card.left(), y, card.right(), y);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30));
    for (int insect = random.between(10, 60); insect > 0; --insect)
        painter.drawEllipse(QPoint(random.between(card.left() + 5, card.right() - 5),
                                   random.between(card.top() + 5, card.bottom() - 5)),
                            7, 5);
}

}  // namespace

DemoIpmPhoto ipmPhoto(DemoRandom& random, bool stickyCard) {
    QImage image(1024, 768, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (stickyCard)
            drawCard(painter, random, image.rect());
        else
            drawLeaf(painter, random, image.rect());
    }
    return {jpeg(image), jpeg(image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation))};
}
