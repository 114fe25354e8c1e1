/*
 * Picks the font at paint time from the present width, so a resize needs no bookkeeping and the
 * label's own font() stays unchanged.
 */
#include "modules/fitted_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr double kLeastPointSize = 10;

}  // namespace

QFont FittedLabel::shownFont() const {
    QFont shown = font();
    const int room = contentsRect().width();
    // Shrinks by half points down to 10. A font set in pixels reports a point size of -1, so it is
    // not shrunk, only elided.
    while (shown.pointSizeF() > kLeastPointSize && QFontMetrics(shown).horizontalAdvance(text()) > room)
        shown.setPointSizeF(shown.pointSizeF() - 0.5);
    return shown;
}

void FittedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont shown = shownFont();
    painter.setFont(shown);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    painter.drawText(area, static_cast<int>(alignment()),
                     QFontMetrics(shown).elidedText(text(), Qt::ElideRight, area.width()));
}
