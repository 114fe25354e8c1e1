// Screen tests run offscreen, in a home folder of their own, so nothing a
// test writes (settings, reports, pictures) touches a real user's files.
#include "app/style.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a screen test starts may leave the machine: every outside
    // service points at a loopback port nothing listens on.
    qputenv("ULMIRA_WEB_URL", "https://127.0.0.1:9");
    qputenv("ULMIRA_GEOIP_URL", "http://127.0.0.1:9/json");
    qputenv("ULMIRA_SMTP_URL", "smtp://127.0.0.1:9");
    qputenv("ULMIRA_DEFAULT_CENTRAL_HOST", "127.0.0.1");
    qputenv("ULMIRA_REPORT_DIR", (home.path() + "/reports").toLocal8Bit());
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral("Pictures"));

    QApplication application(argc, argv);
    const QString error = style::applyFile(QStringLiteral(ULMIRA_STYLE_FILE));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
