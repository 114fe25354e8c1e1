#include "first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& started) : started_(started) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The frame is done once the paint event has been handled: quit from the next turn of the loop.
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Ends at once: what the program does after its first frame is not counted.
            QTimer::singleShot(0, [this] {
                std::printf("first paint %.2f ms\n", double(started_.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& started_;
    bool seen_ = false;
};

}  // namespace

void quitAfterFirstPaint(QWidget& window, const QElapsedTimer& started) {
    window.installEventFilter(new FirstPaint(started));
}
