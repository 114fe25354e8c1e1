// A finger held still on a widget for a moment: `held` runs with the point
// it is held at. A move or a lift before then is an ordinary tap or swipe.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace labour {

class LongPress : public QObject {
public:
    static constexpr std::chrono::milliseconds kHold{600};

    LongPress(QWidget* surface, std::function<void(QPoint)> held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer hold_;
    QPoint at_;
    std::function<void(QPoint)> held_;
};

}  // namespace labour
