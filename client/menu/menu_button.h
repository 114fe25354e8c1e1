// A menu button whose caption wraps over the lines the button has room for,
// in a smaller font where the button's own font does not fit, so that a long
// module or group name stays whole in a narrow column.
#pragma once

#include <QPushButton>

class MenuButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The largest size of `font`, down to a floor, in which `text` wraps into `area`.
QFont fittedFont(const QFont& font, const QString& text, const QSize& area);
