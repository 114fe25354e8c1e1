// What assistive technology (a tablet's screen reader, a black-box test) sees:
// every control a person can touch has a name, symbol buttons say what they
// do, and the exit control can be pressed.
#include "support/children.h"
#include "support/screens_fixture.h"

#include "app/master.h"
#include "app/message_dialog.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "screens.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace {

bool insideAGrid(const QWidget* widget) {
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(up)) return true;  // its headers, corner button, editor
    }
    return false;
}

bool isControl(const QWidget* widget) {
    if (insideAGrid(widget)) return false;
    if (qobject_cast<const QLineEdit*>(widget)) {
        // The edit inside a combo or date box is named with its box.
        return !qobject_cast<const QComboBox*>(widget->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(widget->parentWidget());
    }
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The controls under `root` that a person can reach there without a name
// that says what they are (a symbol alone says nothing).
QStringList unnamedControls(const QWidget* root) {
    static const QRegularExpression word(QStringLiteral("\\p{L}"));
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isVisibleTo(root)) continue;
        if (!accessibleName(widget).contains(word)) {
            unnamed << widget->objectName() + QLatin1Char('/') + QLatin1String(widget->metaObject()->className());
        }
    }
    return unnamed;
}

class Accessibility : public ScreensTest {
protected:
    void SetUp() override {
        create();
        runStepsTo(0);
        login = screens->frmLogin();
    }
    TfrmLogin* login = nullptr;
};

}  // namespace

TEST_F(Accessibility, EveryControlOfTheLoginScreensHasAName) {
    EXPECT_EQ(unnamedControls(login->rootPanel()), QStringList());
    EXPECT_EQ(unnamedControls(screens->frmLoginSettings()->rootPanel()), QStringList());
    EXPECT_EQ(accessibleName(inScreen<QLineEdit>(login, "edtPassword")), QStringLiteral("Password"));
    EXPECT_EQ(accessibleName(inScreen<QLineEdit>(screens->frmLoginSettings(), "edtRelvaneServerTwo")),
              QStringLiteral("Server Two"));
    EXPECT_EQ(accessibleName(inScreen<QTableWidget>(screens->frmLoginSettings(), "stgDatabases")),
              QStringLiteral("Available Databases"));
}

TEST_F(Accessibility, SymbolButtonsSayWhatTheyDo) {
    for (QPushButton* button :
         {inScreen<QPushButton>(login, "btnSettings"), inScreen<QPushButton>(login, "btnKeyboard"),
          inScreen<QPushButton>(login, "Panel2"), inScreen<QPushButton>(screens->frmLoginSettings(), "btnKeyboard")}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << qPrintable(button->objectName());
    }
}

TEST_F(Accessibility, TheExitControlIsAButtonThatCanBePressed) {
    QAccessibleInterface* exit = QAccessible::queryAccessibleInterface(inScreen<QPushButton>(login, "Panel2"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->role(), QAccessible::Button);
    EXPECT_EQ(exit->text(QAccessible::Name), QStringLiteral("Exit"));
    ASSERT_NE(exit->actionInterface(), nullptr);
    exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([this] { return terminations == 1; }, 5000));  // a press animates first
}

TEST_F(Accessibility, TheErrorDialogNamesItsText) {
    QStringList unnamed{QStringLiteral("<not shown>")};
    TfrmMessageDlg::setShownHook([&](TfrmMessageDlg& dialog) {
        child<QPlainTextEdit>(&dialog, "Memo1")->show();
        unnamed = unnamedControls(&dialog);
        child<QPushButton>(&dialog, "ButtonOk")->click();
    });
    ShowMessageDialog(QStringLiteral("Title"), QStringLiteral("Text"));
    TfrmMessageDlg::setShownHook({});
    EXPECT_EQ(unnamed, QStringList());
}
