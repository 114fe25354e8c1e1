#include "modules/one_tap.h"

#include <QAbstractButton>

OneTap::OneTap(QAbstractButton* button, std::chrono::milliseconds sameTap) : button_(button), sameTap_(sameTap) {}

void OneTap::attach(QAbstractButton* button) {
    button_ = button;
    show();
}

void OneTap::allow(bool allowed) {
    allowed_ = allowed;
    show();
}

void OneTap::show() {
    if (button_) button_->setEnabled(allowed_ && !running_);
}

bool OneTap::tap(const std::function<void()>& work) {
    if (running_ || !allowed_) return false;
    if (sinceEnd_.isValid() && sinceEnd_.elapsed() < sameTap_.count()) return false;
    const bool hadFocus = button_ && button_->hasFocus();
    running_ = true;
    show();
    struct End {
        OneTap& tap;
        bool hadFocus;
        ~End() {
            tap.running_ = false;
            tap.sinceEnd_.start();
            tap.show();
            // Switching the button off moved the focus on; a keyboard user stays where he pressed.
            if (hadFocus && tap.button_ && tap.button_->isEnabled()) tap.button_->setFocus();
        }
    } end{*this, hadFocus};
    work();
    return true;
}
