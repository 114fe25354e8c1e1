/*
 * Draws a button's frame through the style and its caption by hand, wrapped and shrunk by
 * fittedFont to the room inside the border.
 */
#include "menu/menu_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Used for measuring and for drawing alike; with different flags the text could wrap otherwise
// than it was measured.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr qreal kSmallestPoints = 8;
// The style's padding suits one line; a wrapped caption may use all but the border.
constexpr int kInset = 3;

}  // namespace

// Tries sizes in half-point steps: 14, 13.5 and so on down to 8.5. The floor of 8 is returned
// unmeasured, so the text may still overflow there. The width is tested too, because a single long
// word does not wrap.
QFont fittedFont(const QFont& font, const QString& text, const QSize& area) {
    QFont fitted = font;
    // A font set in pixels has no point size (-1), so the size in real use is looked up.
    if (fitted.pointSizeF() <= 0) fitted.setPointSizeF(QFontInfo(font).pointSizeF());
    for (qreal size = fitted.pointSizeF(); size > kSmallestPoints; size -= 0.5) {
        fitted.setPointSizeF(size);
        const QRect needed = QFontMetrics(fitted).boundingRect(QRect(QPoint(), area), kTextFlags, text);
        if (needed.width() <= area.width() && needed.height() <= area.height()) return fitted;
    }
    fitted.setPointSizeF(kSmallestPoints);
    return fitted;
}

void MenuButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect area = rect().adjusted(kInset, kInset, -kInset, -kInset);
    // With the text emptied the style draws the bare button, and the caption is not painted twice.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(fittedFont(font(), text(), area.size()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, kTextFlags, text());
}
