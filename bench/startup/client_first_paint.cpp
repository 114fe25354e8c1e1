// The client's start-up to its window's first frame, as main() does it:
// the style, the screens, the window shown, the event loop. Run it in a
// folder with UlmiraApp.style (client/resources); bench/startup/figures
// runs it beside the hello-world window.
#include "first_paint.h"

#include "app/errors/ulmira_application.h"
#include "app/master.h"
#include "app/style.h"
#include "screens.h"

#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    UlmiraApplication application(argc, argv);
    const QString error = style::applyFile(style::locateFile());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_client_first_paint: %s\n", qPrintable(error));
        return 2;
    }
    Screens screens;
    screens.master()->setGeometry(screens.master()->screen()->availableGeometry());
    quitAfterFirstPaint(*screens.master(), started);
    screens.master()->showMaximized();
    return application.exec();
}
