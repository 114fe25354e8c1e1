/*
 * Watches a widget's mouse events and runs a callback when the left button stays down for kHold. A
 * press notes the point and starts a one-shot timer; moving too far, releasing, double-clicking or
 * hiding stops it. Events still go on to the widget, so its ordinary clicks keep working.
 */
#include "modules/labour/long_press.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace labour {

LongPress::LongPress(QWidget* surface, std::function<void(QPoint)> held) : QObject(surface), held_(std::move(held)) {
    hold_.setSingleShot(true);
    hold_.setInterval(kHold);
    connect(&hold_, &QTimer::timeout, this, [this] { held_(at_); });
    surface->installEventFilter(this);
}

bool LongPress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            at_ = press->position().toPoint();
            hold_.start();
        }
        break;
    }
    case QEvent::MouseMove:
        // Distance is measured from the press, not from the last move, so a slow drift adds up and
        // ends the hold too.
        if ((static_cast<QMouseEvent*>(event)->position().toPoint() - at_).manhattanLength() >
            QApplication::startDragDistance())
            hold_.stop();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Hide: hold_.stop(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace labour
