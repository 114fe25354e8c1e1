#include "modules/busy_caption.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <exception>

BusyCaption::BusyCaption(QAbstractButton* button, const QString& busyText) : button_(button), caption_(button->text()) {
    button_->setText(busyText);
    QCoreApplication::processEvents();
}

BusyCaption::~BusyCaption() {
    button_->setText(caption_);
    // Events must not run while a failure is on its way to the error notification.
    if (std::uncaught_exceptions() == 0) QCoreApplication::processEvents();
}
