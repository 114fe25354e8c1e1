/*
 * Keeps a button off while a tap's work runs and for a window after it. The enabled state is
 * worked out in one place from the caller's rule, the running flag and the time since the last
 * end; a single-shot timer works it out again when the window is over.
 */
#include "modules/one_tap.h"

#include <QAbstractButton>
#include <QApplication>

OneTap::OneTap(QAbstractButton* button, std::chrono::milliseconds sameTap) : button_(button), sameTap_(sameTap) {
    windowEnd_.setSingleShot(true);
    QObject::connect(&windowEnd_, &QTimer::timeout, [this] { windowOver(); });
}

void OneTap::attach(QAbstractButton* button) {
    button_ = button;
    show();
}

void OneTap::allow(bool allowed) {
    allowed_ = allowed;
    show();
}

bool OneTap::justEnded() const { return sinceEnd_.isValid() && sinceEnd_.elapsed() < sameTap_.count(); }

void OneTap::show() {
    if (button_) button_->setEnabled(allowed_ && !running_ && !justEnded());
}

void OneTap::windowOver() {
    if (justEnded()) {
        // The timer may fire before the clock agrees: at 497 of 500 ms it waits another 4.
        windowEnd_.start(static_cast<int>(sameTap_.count() - sinceEnd_.elapsed()) + 1);
        return;
    }
    show();
    // A keyboard user who pressed it finds the focus back where he left it, unless he has moved on.
    if (button_ && button_->isEnabled() && focusMovedTo_ && QApplication::focusWidget() == focusMovedTo_)
        button_->setFocus();
    focusMovedTo_ = nullptr;
}

bool OneTap::tap(const std::function<void()>& work) {
    if (running_ || !allowed_ || justEnded()) return false;
    const bool hadFocus = button_ && button_->hasFocus();
    running_ = true;
    show();
    // Disabling a focused button moves the focus, so it is asked for before and after.
    focusMovedTo_ = hadFocus ? QApplication::focusWidget() : nullptr;
    // The destructor also runs when the work throws, so the button can't stay off for good.
    struct End {
        OneTap& tap;
        ~End() {
            tap.running_ = false;
            tap.sinceEnd_.start();
            tap.show();
            tap.windowEnd_.start(static_cast<int>(tap.sameTap_.count()) + 1);
        }
    } end{*this};
    work();
    return true;
}
