#include "modules/ipm/empty_date_edit.h"

namespace {
const QDate kEmpty(1900, 1, 1);
}

EmptyDateEdit::EmptyDateEdit(QWidget* parent, const QString& name) : QDateEdit(parent) {
    setObjectName(name);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("yyyy-MMM-dd"));
    setCalendarPopup(true);
    setEmpty();
}

std::optional<QDate> EmptyDateEdit::value() const {
    if (isEmpty()) return std::nullopt;
    return date();
}

void EmptyDateEdit::setEmpty() { setDate(kEmpty); }

void EmptyDateEdit::mousePressEvent(QMouseEvent* event) {
    if (isEmpty()) setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(event);
}
