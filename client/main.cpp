#include "app/errors/error_report.h"
#include "app/errors/report_mailer.h"
#include "app/errors/ulmira_application.h"
#include "app/master.h"
#include "app/style.h"
#include "base/build_settings.h"
#include "base/log.h"
#include "screens.h"

#include <QScreen>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The one argument read, for an operator and the packages; launch options live in the settings file.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ulmira %s\n", qPrintable(build_settings::version()));
        return 0;
    }
    UlmiraApplication application(argc, argv);
    if (!client_log::install()) std::fprintf(stderr, "ulmira: cannot write the log %s\n", qPrintable(client_log::defaultPath()));
    const QString error = style::applyFile(style::locateFile());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ulmira: %s\n", qPrintable(error));
        return 2;
    }
    Screens screens;
    // Reports whose mail could not go last time.
    errors::sendUnsentReports(errors::reportFolder());
    // Filled to the screen first, so that it covers the screen where no window
    // manager maximises it (a kiosk session).
    screens.master()->setGeometry(screens.master()->screen()->availableGeometry());
    screens.master()->showMaximized();
    return application.exec();
}
