/*
 * Paints the controls' own frames through the style but works out the visible text here, anew at
 * each paint, from the room the style leaves for it. The stored text is never altered, so callers
 * still read it whole.
 */
#include "modules/ipm/elided_controls.h"

#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int kLeastButtonWidth = 160;

}  // namespace

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
    // The width hint comes from four characters and an icon, whatever the entries hold.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
}

QRect ElidedComboBox::textRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(2, 0, -2, 0);
}

// Text that fits is returned as it is. Otherwise whole words fill the first line as far as they
// go, and the remainder is elided in the second.
QStringList ElidedComboBox::shownLines() const {
    const QString text = currentText();
    const QFontMetrics metrics = fontMetrics();
    const int width = textRoom().width();
    if (metrics.horizontalAdvance(text) <= width) return {text};
    // A box too low for two lines skips the loop below, leaving `first` empty.
    const bool twoLines = textRoom().height() >= 2 * metrics.lineSpacing();
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    while (twoLines && !words.isEmpty()) {
        const QString longer = first.isEmpty() ? words.front() : first + QLatin1Char(' ') + words.front();
        if (metrics.horizontalAdvance(longer) > width) break;
        first = longer;
        words.pop_front();
    }
    const QString rest = metrics.elidedText(words.join(QLatin1Char(' ')), Qt::ElideMiddle, width);
    // Either there is one line only or the first word alone is too wide, so the whole text is
    // elided into a single line.
    if (first.isEmpty()) return {metrics.elidedText(text, Qt::ElideMiddle, width)};
    return {first, rest};
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Draws the frame and arrow only; the style's own label would put the text on one line.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(font());
    painter.drawText(textRoom(), Qt::AlignLeft | Qt::AlignVCenter, shownLines().join(QLatin1Char('\n')));
}

// The width is constant while the height still follows the font; a layout may stretch the button
// beyond it.
QSize ElidedButton::sizeHint() const { return {kLeastButtonWidth, QPushButton::sizeHint().height()}; }

QSize ElidedButton::minimumSizeHint() const { return {kLeastButtonWidth, QPushButton::minimumSizeHint().height()}; }

QString ElidedButton::shownText() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width() - 8);
}

void ElidedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Replaces the caption in the style option only, so text() keeps the full one.
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
