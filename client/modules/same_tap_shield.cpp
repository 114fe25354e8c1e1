/*
 * Swallows mouse and touch events for one widget and its children for a short time after being
 * raised, through an event filter on the whole application.
 */
#include "modules/same_tap_shield.h"

#include "modules/one_tap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

SameTapShield::SameTapShield(QWidget* area) : QObject(area), area_(area) {}

SameTapShield::~SameTapShield() { lower(); }

void SameTapShield::raise() {
    // Raising again restarts the time, but the filter is installed just once.
    since_.start();
    if (!raised_) QCoreApplication::instance()->installEventFilter(this);
    raised_ = true;
}

void SameTapShield::lower() {
    if (raised_) QCoreApplication::instance()->removeEventFilter(this);
    raised_ = false;
}

bool SameTapShield::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: break;
    default: return false;
    }
    // No timer ends the shield: the first press or touch event after 500 ms takes it down and
    // passes through.
    if (since_.elapsed() > OneTap::kSameTap.count()) {
        lower();
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && area_ && (widget == area_ || area_->isAncestorOf(widget));
}
