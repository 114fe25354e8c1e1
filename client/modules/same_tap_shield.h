// After a tap that put another view under the finger, the rest of that tap
// (the second half of a double tap, a bounce of the finger) acts on nothing
// there: for OneTap's same-tap window, presses inside the area are dropped.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

class SameTapShield : public QObject {
public:
    explicit SameTapShield(QWidget* area);
    ~SameTapShield() override;

    // From now on, for the same-tap window.
    void raise();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lower();

    QPointer<QWidget> area_;
    QElapsedTimer since_;
    bool raised_ = false;
};
