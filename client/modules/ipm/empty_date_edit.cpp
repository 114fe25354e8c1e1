/*
 * Uses the date box's minimum as the mark for no date and replaces editing by click with a popup
 * calendar. The constructor builds the popup once, and openCalendar() sets its day and place at
 * each tap. The choice returns through the click handlers, which set the date and hide the popup.
 */
#include "modules/ipm/empty_date_edit.h"

#include "app/controls.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// This day cannot be entered as a real date, since it reads as empty.
const QDate kEmpty(1900, 1, 1);
}

EmptyDateEdit::EmptyDateEdit(QWidget* parent, const QString& name)
    : QDateEdit(parent), popup_(new QFrame(this, Qt::Popup)), calendar_(new QCalendarWidget(popup_)) {
    setObjectName(name);
    setMinimumDate(kEmpty);
    // Qt shows this text while the date equals the minimum. It is a space because an empty string
    // would switch the feature off.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("yyyy-MMM-dd"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Needs the minimum set above; otherwise the box would start at the date edit's default day.
    setEmpty();

    popup_->setObjectName(name + QStringLiteral("Calendar"));
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(4, 4, 4, 4);
    calendar_->setObjectName(name + QStringLiteral("Days"));
    calendar_->setAccessibleName(QStringLiteral("Calendar"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    // Seven columns of days and a row of weekday names over six weeks, each
    // cell at least 44 px for a finger.
    calendar_->setMinimumSize(7 * 48, 44 + 7 * 44);
    QPushButton* clear = makeButton(popup_, name + QStringLiteral("Clear"), QStringLiteral("No Date"),
                                    QStringLiteral("btnDarkGreyStyle1"));
    clear->setMinimumHeight(44);
    layout->addWidget(calendar_);
    layout->addWidget(clear);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        setDate(day);
        popup_->hide();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        setEmpty();
        popup_->hide();
    });
}

std::optional<QDate> EmptyDateEdit::value() const {
    if (isEmpty()) return std::nullopt;
    return date();
}

void EmptyDateEdit::setEmpty() { setDate(kEmpty); }

void EmptyDateEdit::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep the normal behaviour; a left press does not reach the base class, so it
    // starts no editing of a date section.
    if (event->button() != Qt::LeftButton) return QDateEdit::mousePressEvent(event);
    event->accept();
    openCalendar();
}

void EmptyDateEdit::openCalendar() {
    // An empty box opens on today instead of in 1900. Selecting a day in code does not emit
    // clicked, so the box stays empty until the user taps one.
    calendar_->setSelectedDate(isEmpty() ? QDate::currentDate() : date());
    // Must come before the height is used below, as a popup not yet shown may not have its final
    // size.
    popup_->adjustSize();
    // The popup is a window of its own, so it is placed in screen coordinates. The room below is
    // measured to the bottom edge of the window holding the box.
    QPoint below = mapToGlobal(QPoint(0, height()));
    // The calendar stays on the screen: above the box where there is no room below.
    if (const QWidget* top = window(); below.y() + popup_->height() > top->mapToGlobal(QPoint(0, top->height())).y())
        below = mapToGlobal(QPoint(0, -popup_->height()));
    popup_->move(below);
    popup_->show();
    calendar_->setFocus();
}
