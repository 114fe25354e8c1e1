/*
 * Sends key presses to the main window and checks what Escape and F11 do. The fixture builds the
 * window, runs the start-up down to step 0 so that the login screen is up, and counts the
 * terminations. On the login screen the third Escape in a row ends the program; on a module host
 * each Escape goes to the registered screen instead.
 */
#include "support/screens_fixture.h"

#include "app/hosted_screen.h"
#include "app/master.h"
#include "base/platform.h"
#include "screens.h"

#include <QFrame>
#include <QTest>
#include <QWindow>

namespace {

// Stands in for a module screen the launcher has not opened yet.
class RecordingScreen : public HostedScreen {
public:
    QWidget* rootPanel() const override { return panel.get(); }
    void escapePressed() override { ++escapes; }
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
    int escapes = 0;
};

class Keys : public ScreensTest {
protected:
    void SetUp() override {
        create();
        runStepsTo(0);
    }
    // Goes to the native window, not to a chosen widget, so the key takes the same route through
    // Qt as a real one.
    void press(Qt::Key key) { QTest::keyClick(master->windowHandle(), key); }
};

}  // namespace

TEST_F(Keys, ALetterBetweenEscapesKeepsTheProgramRunning) {
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    // The letter clears the two presses before it, so the last Escape counts as 1 and not as 3.
    press(Qt::Key_A);
    press(Qt::Key_Escape);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(master->escapeCount(), 1);
}

TEST_F(Keys, ThreeEscapesOnTheLoginScreenEndTheProgram) {
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(terminations, 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(terminations, 1);
}

TEST_F(Keys, EscapeRunsTheActionOfTheVisibleHost) {
    RecordingScreen labour;
    RecordingScreen ipm;
    master->registerScreen(master->host(QStringLiteral("Master190")), &labour);
    master->registerScreen(master->host(QStringLiteral("Master217")), &ipm);
    // Both screens are registered by now, so only the visible host can decide which of them gets
    // the key.
    master->switchScreen(master->loginHost(), master->host(QStringLiteral("Master190")), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(labour.escapes, 1);
    EXPECT_EQ(ipm.escapes, 0);
    master->switchScreen(master->host(QStringLiteral("Master190")), master->host(QStringLiteral("Master217")), nullptr);
    EXPECT_EQ(master->escapeCount(), 0);  // a screen switch resets the counter
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(ipm.escapes, 3);
    EXPECT_EQ(terminations, 0);  // only the login screen ends the program
}

TEST_F(Keys, F11TogglesFullScreen) {
    const bool before = master->isFullScreen();
    press(Qt::Key_F11);
    EXPECT_NE(master->isFullScreen(), before);
    press(Qt::Key_F11);
    EXPECT_EQ(master->isFullScreen(), before);
}
