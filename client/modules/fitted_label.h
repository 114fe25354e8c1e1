// A one-line label that draws its text in a smaller font where its own font
// does not fit its width, down to a readable least size, and elides beyond.
#pragma once

#include <QLabel>

class FittedLabel : public QLabel {
public:
    explicit FittedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    // The font the text is drawn in at the present width.
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
