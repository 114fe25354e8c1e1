// The floor of the client's start-up: a hello-world Qt window, maximised,
// to its first frame.
#include "first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Hello, world"));
    quitAfterFirstPaint(window, started);
    window.showMaximized();
    return application.exec();
}
