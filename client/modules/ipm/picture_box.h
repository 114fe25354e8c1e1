// A template's picture box: holds one photo (its flag is 1 then, 0 when
// empty), shows it scaled to fit, and reports clicks.
#pragma once

#include <QImage>
#include <QLabel>

class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(QWidget* parent, const QString& name);

    int photoFlag() const { return image_.isNull() ? 0 : 1; }
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    void clear();
    // A plain word in place of the photo, until a photo comes or the box is cleared.
    void showNotice(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showScaled();

    QImage image_;
};
