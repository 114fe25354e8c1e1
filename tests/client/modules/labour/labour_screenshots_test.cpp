// Grabs the Labour Manager with the demo data to PNG for a person to look at:
// set ULMIRA_SCREENSHOT_DIR.
#include "labour_fixture.h"

#include "app/master.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

TEST_F(LabourTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    openLabour();
    selectWorker(1001);
    const struct {
        const char* tab;
        const char* name;
    } tabs[] = {{"TabRawPunches", "punches"}, {"TabWorkHistory", "history"}, {"TabWorkerNotes", "notes"}};
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        master->resize(size);
        QTest::qWait(0);
        for (const auto& tab : tabs) {
            clickTab(control<QWidget>(tab.tab));
            const QString name =
                QStringLiteral("%1/labour_%2_%3x%4.png").arg(folder, tab.name).arg(size.width()).arg(size.height());
            EXPECT_TRUE(master->grab().save(name)) << qPrintable(name);
        }
    }
}
