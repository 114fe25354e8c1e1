// Grabs the screens to PNG for a person to look at: set ULMIRA_SCREENSHOT_DIR.
#include "support/screens_fixture.h"

#include "app/master.h"
#include "screens.h"

#include <QDir>
#include <QTimer>
#include <QWindow>

#include <QPixmap>

namespace {

// Runs only on request: without the variable SetUp skips, and the test body does not run.
class Screenshots : public ScreensTest {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
        if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
        QDir().mkpath(folder);
    }
    void save(const QString& name) {
        // A failed assertion leaves only this function; the calling test goes on to its next
        // picture.
        ASSERT_TRUE(master->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    QString folder;
};

}  // namespace

TEST_F(Screenshots, StartUp) {
    // Each size gets its own create() and reset(), so the second starts from the splash again.
    // File names carry the size, as in "login_1024x768.png".
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        create();
        master->resize(size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        runStepsTo(40);
        save(QStringLiteral("splash") + suffix);
        runStepsTo(0);
        save(QStringLiteral("login") + suffix);
        screens.reset();
    }
}
