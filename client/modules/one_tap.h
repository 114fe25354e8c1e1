// A write button whose tap counts once. From the press until the work and the
// refresh after it have ended the button is off, and presses that arrive
// meanwhile (pending events included) start nothing; a press within a short
// window after the end is the same tap (a finger's double tap), not a new
// write. What the work acts on must be read before it starts.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <chrono>
#include <functional>

class QAbstractButton;

class OneTap {
public:
    static constexpr std::chrono::milliseconds kSameTap{500};

    explicit OneTap(QAbstractButton* button = nullptr, std::chrono::milliseconds sameTap = kSameTap);
    // For a screen that makes its buttons after its members.
    void attach(QAbstractButton* button);

    // The button's own rule (an activity chosen, the user's own note): it is
    // on only while the rule holds and no tap runs.
    void allow(bool allowed);
    bool allowed() const { return allowed_; }
    bool running() const { return running_; }

    // Runs `work` for this press unless a tap runs or this is the same tap as
    // the last one; a failure leaves the button as a finished tap does and
    // goes on to the caller. True when the work ran.
    bool tap(const std::function<void()>& work);

private:
    void show();

    QPointer<QAbstractButton> button_;
    std::chrono::milliseconds sameTap_;
    bool allowed_ = true;
    bool running_ = false;
    QElapsedTimer sinceEnd_;
};
