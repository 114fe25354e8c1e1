/*
 * Shows a photo scaled to the label while keeping the full-size original in image_. Each resize
 * scales from that original, so repeated resizing does not degrade the picture. showNotice empties
 * image_, which sets the flag to 0 and keeps a later resize from replacing the text.
 */
#include "modules/ipm/picture_box.h"

#include <QMouseEvent>
#include <QPixmap>

PictureBox::PictureBox(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    setAccessibleName(QStringLiteral("Photo"));
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    // With its size hint ignored, a new pixmap cannot enlarge the label and so set off another
    // resize and rescale.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 40); border-radius: 4px;"));
    setWordWrap(true);
}

void PictureBox::showNotice(const QString& text) {
    image_ = QImage();
    setText(text);
}

void PictureBox::setImage(const QImage& image) {
    image_ = image;
    showScaled();
}

void PictureBox::clear() {
    image_ = QImage();
    QLabel::clear();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showScaled();
}

void PictureBox::showScaled() {
    if (image_.isNull()) return;
    setPixmap(QPixmap::fromImage(image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
