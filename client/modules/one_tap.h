// A write button whose tap counts once. From the press until the work and the
// refresh after it have ended, and for a short window after that, the button
// is off: presses that arrive meanwhile (pending events included) start
// nothing, and a finger's double tap is one tap, not two writes. What the
// work acts on must be read before it starts.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QAbstractButton;
class QWidget;

class OneTap {
public:
    static constexpr std::chrono::milliseconds kSameTap{500};

    explicit OneTap(QAbstractButton* button = nullptr, std::chrono::milliseconds sameTap = kSameTap);
    OneTap(const OneTap&) = delete;
    OneTap& operator=(const OneTap&) = delete;
    // For a screen that makes its buttons after its members.
    void attach(QAbstractButton* button);

    // The button's own rule (an activity chosen, the user's own note): it is
    // on only while the rule holds and no tap runs or has just ended.
    void allow(bool allowed);
    bool allowed() const { return allowed_; }
    bool running() const { return running_; }

    // Runs `work` for this press unless a tap runs or this is the same tap as
    // the last one; a failure ends the tap as a finished one does and goes on
    // to the caller. True when the work ran.
    bool tap(const std::function<void()>& work);

private:
    bool justEnded() const;
    void show();
    void windowOver();

    QPointer<QAbstractButton> button_;
    std::chrono::milliseconds sameTap_;
    bool allowed_ = true;
    bool running_ = false;
    QElapsedTimer sinceEnd_;
    QTimer windowEnd_;
    // Where switching the button off moved the keyboard focus, to give it back.
    QPointer<QWidget> focusMovedTo_;
};
