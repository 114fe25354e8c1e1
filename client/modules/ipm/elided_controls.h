// Controls whose text never sets their width. A pick list's text longer than
// its room wraps onto a second line, and what is still too long is drawn with
// its middle left out, so both its start and its distinguishing end stay
// readable ("Greenhouse 2 -" over "Tomatoes North"). The full text stays the
// control's text and accessible name.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QStringList>

class ElidedComboBox : public QComboBox {
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);
    // The shown lines at the present width.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRoom() const;
};

// A command button whose captions (progress texts among them) change while
// it works: its size comes from the layout, not from the caption.
class ElidedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
