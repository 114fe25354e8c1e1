/*
 * Paints the Day column of the crew table and the hours above it. Both classes take every
 * horizontal position from the model's CrewAxis and the rectangle they are given, so hour labels,
 * grid lines, shifts and marks line up as long as header and cells are equally wide. Other columns
 * go to the base classes. Nothing is cached: a reloaded model shows at the next paint.
 */
#include "modules/labour/crew_timeline.h"

#include "modules/labour/crew_day.h"
#include "modules/labour/row_tints.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace labour {
namespace {

const QColor kShift(0xb4, 0xdb, 0xb9);
const QColor kHourLine(0xc8, 0xcc, 0xc8);
const QColor kLive(0x1d, 0x4f, 0x91);
// The voided yellow, solid: a mark is too thin for the rows' half-transparent tint to show.
const QColor kVoidedMark = row_tints::kVoided.toRgb();
const QColor kVoidedEdge(0x8a, 0x7a, 0x00);
constexpr int kMarkWidth = 6;

}  // namespace

CrewTimeline::CrewTimeline(const CrewDayModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

void CrewTimeline::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != CrewDayModel::Day) return QStyledItemDelegate::paint(painter, option, index);
    // The row's own background and selection, without the text the cell holds for the screen reader.
    QStyleOptionViewItem plain = option;
    // This fills the option from the model, text included, so the text must be cleared after it;
    // otherwise the list of punches would be drawn under the marks.
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

    const CrewAxis& axis = model_.axis();
    const CrewWorker& worker = model_.worker(index.row());
    const QRect cell = option.rect;
    // The view uses one painter for many cells, so clip, pen, brush and smoothing must be put back
    // at the end.
    painter->save();
    painter->setClipRect(cell);
    // The band fills the middle half of the height, and is left out for a worker without a shift.
    if (worker.shiftFrom && worker.shiftTo) {
        const int top = cell.top() + cell.height() / 4;
        painter->fillRect(QRect(QPoint(axis.x(cell, *worker.shiftFrom), top),
                                QPoint(axis.x(cell, *worker.shiftTo), cell.bottom() - cell.height() / 4)),
                          kShift);
    }
    painter->setPen(kHourLine);
    // The axis begins and ends on whole hours, so both ends get a line: 360 to 1080 makes 13. They
    // are drawn before smoothing is switched on, which keeps them sharp.
    for (int hour = axis.from; hour <= axis.to; hour += 60) {
        const int x = axis.x(cell, hour);
        painter->drawLine(x, cell.top(), x, cell.bottom());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect markBox = cell.adjusted(0, 4, 0, -4);
    // Voided marks first: a live punch at the same minute stays in sight.
    for (const bool voided : {true, false}) {
        for (const CrewPunch& punch : worker.punches) {
            if (punch.voided != voided) continue;
            // Centred on the minute: at x 300 the mark spans 297 to 303, the same x that a tap is
            // measured against.
            const QRectF mark(axis.x(cell, punch.minute) - kMarkWidth / 2.0, markBox.top(), kMarkWidth,
                              markBox.height());
            painter->setPen(voided ? kVoidedEdge : kLive);
            painter->setBrush(voided ? kVoidedMark : kLive);
            painter->drawRoundedRect(mark, 2, 2);
        }
    }
    painter->restore();
}

CrewAxisHeader::CrewAxisHeader(const CrewDayModel& model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model) {}

void CrewAxisHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex != CrewDayModel::Day) return QHeaderView::paintSection(painter, rect, logicalIndex);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const CrewAxis& axis = model_.axis();
    const int label = fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 6;
    // At least 1, since the next line divides by it and a very narrow column can put two hours on
    // one pixel.
    const int hourWidth = std::max(1, axis.x(rect, axis.from + 60) - axis.x(rect, axis.from));
    // Rounds up to the whole hours a label needs. A label of 40 pixels over hours of 25 gives (40
    // + 24) / 25 = 2, so every second hour is written.
    const int step = 60 * ((label + hourWidth - 1) / hourWidth);
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    int free = rect.left();  // where the next hour's text may begin
    for (int minute = axis.from; minute <= axis.to; minute += step) {
        // The hours at both ends are kept whole inside the section; one that would overlap is left out.
        const int left = std::clamp(axis.x(rect, minute) - label / 2, rect.left(), std::max(rect.left(), rect.right() - label));
        // Moving a label inwards at an end can bring it over its neighbour even when the step is
        // wide enough, hence this test.
        if (left < free) continue;
        // Hours past midnight start again: minute 1500 is written 01:00.
        const QString text = QStringLiteral("%1:00").arg((minute / 60) % 24, 2, 10, QLatin1Char('0'));
        painter->drawText(QRect(left, rect.top(), label, rect.height()), Qt::AlignCenter, text);
        free = left + label;
    }
    painter->restore();
}

}  // namespace labour
