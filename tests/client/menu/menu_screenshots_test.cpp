// Grabs the main menu to PNG for a person to look at: set ULMIRA_SCREENSHOT_DIR.
#include "menu_fixture.h"

#include "app/master.h"

#include <QDir>
#include <QPixmap>

// Fills the menu with groups of short and long captions, logs in and saves the master window as
// one PNG for each of two window sizes, or skips when no target folder is given.
TEST_F(MenuTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test, so without a folder no menu is granted and no file is
    // written.
    if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    grantMenu({{"Production", "Labour Manager", 190},
               {"Production", "IPM Scouting", 217},
               {"Production", "Crop Registration and Planning", 300},
               {"Reports", "Weekly Labour Cost by Greenhouse", 301},
               {"Reports", "Yield", 302},
               {"Tablet", "Tablet", 0},
               {"Administration", "User Access", 303},
               {"System Information", "Refresh Menu", 999}});
    logIn();
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        resizeMaster(size);
        const QString name = QStringLiteral("%1/menu_%2x%3.png").arg(folder).arg(size.width()).arg(size.height());
        EXPECT_TRUE(master->grab().save(name)) << qPrintable(name);
    }
}
