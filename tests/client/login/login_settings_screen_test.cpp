/*
 * Works the login's settings screen through its click handlers and checks the database grid, the
 * edit fields, the settings file and the screen shown afterwards. The fixture stores three
 * databases, finishes the start-up and opens the settings from the login screen, so a test begins
 * with that list loaded. Edits live in the grid and fields until Apply writes them to the file;
 * Cancel and Escape load the stored state again. Both ways lead back to the login screen.
 */
#include "support/children.h"
#include "support/screens_fixture.h"

#include "app/master.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "screens.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

class SettingsScreen : public ScreensTest {
protected:
    void SetUp() override {
        stored.username = QStringLiteral("super");
        stored.password = QStringLiteral("green-thumb");
        stored.database = QStringLiteral("DEF");
        // The active addresses differ on purpose from those of the DEF entry, so a test can tell
        // whether a field was filled from the settings or from a row of the grid.
        stored.relvaneOne = QStringLiteral("relvane1:56565");
        stored.relvaneTwo = QStringLiteral("relvane2:56565");
        stored.databases = {{QStringLiteral("ABC"), QStringLiteral("Alpha Growers"), QStringLiteral("alpha1:1"),
                             QStringLiteral("alpha2:2")},
                            {QStringLiteral("DEF"), QStringLiteral("Delta Farms"), QStringLiteral("delta1:1"),
                             QStringLiteral("delta2:2")},
                            {QStringLiteral("GHI"), QStringLiteral("Gamma House"), QStringLiteral("gamma1:1"),
                             QStringLiteral("gamma2:2")}};
        // The screens exist only from here on, so the settings pointer is taken after this call,
        // and the button is pressed once the start-up steps are through.
        create(stored);
        runStepsTo(0);
        settings = screens->frmLoginSettings();
        screens->frmLogin()->btnSettingsClick();
    }
    // Lists column 0 from top to bottom, so comparing it checks the order of the rows as well as
    // their number.
    QStringList codes() const {
        QStringList list;
        for (int row = 0; row < inScreen<QTableWidget>(settings, "stgDatabases")->rowCount(); ++row)
            list << settings->cell(row, 0);
        return list;
    }
    login_settings::SettingsValues stored;
    TfrmLoginSettings* settings = nullptr;
};

}  // namespace

TEST_F(SettingsScreen, LoadFillsBothScreens) {
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF", "GHI"}));
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtPassword")->text(), QStringLiteral("green-thumb"));
    EXPECT_EQ(inScreen<QLineEdit>(screens->frmLogin(), "edtPassword")->text(), QStringLiteral("green-thumb"));
    // The file stores the code DEF; the login screen shows the description that belongs to it,
    // while the session keeps the code.
    EXPECT_EQ(inScreen<QComboBox>(screens->frmLogin(), "ComboDatabase")->currentText(), QStringLiteral("Delta Farms"));
    EXPECT_EQ(session->LoginDatabase, QStringLiteral("DEF"));
    EXPECT_TRUE(inScreen<QPushButton>(settings, "btnGridDel")->isEnabled());
    // Columns 2 and 3 hold the two server addresses. They are hidden but still in use: a double
    // click copies them into the edit fields.
    EXPECT_TRUE(inScreen<QTableWidget>(settings, "stgDatabases")->isColumnHidden(2));
    EXPECT_TRUE(inScreen<QTableWidget>(settings, "stgDatabases")->isColumnHidden(3));
}

TEST_F(SettingsScreen, DeleteKeepsAPlausibleRowCurrent) {
    inScreen<QTableWidget>(settings, "stgDatabases")->setCurrentCell(2, 0);
    settings->btnGridDelClick();
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF"}));
    EXPECT_EQ(inScreen<QTableWidget>(settings, "stgDatabases")->currentRow(), 1);  // the new last row
    inScreen<QTableWidget>(settings, "stgDatabases")->setCurrentCell(0, 0);
    settings->btnGridDelClick();
    EXPECT_EQ(codes(), (QStringList{"DEF"}));
    EXPECT_EQ(inScreen<QTableWidget>(settings, "stgDatabases")->currentRow(), 0);  // the former second row
    // The current row is still 0 from the deletion before, so the last entry goes without another
    // selection.
    settings->btnGridDelClick();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(inScreen<QPushButton>(settings, "btnGridDel")->isEnabled());
    // The handler is called directly because a disabled button would not send the click; it has to
    // cope by itself with a grid that has no current row.
    settings->btnGridDelClick();  // nothing current: nothing happens
}

TEST_F(SettingsScreen, EditingSwapAndDefault) {
    inScreen<QTableWidget>(settings, "stgDatabases")->setCurrentCell(0, 0);
    // Changing the item's text stands for typing in the cell; the screen turns the code into upper
    // case in response.
    inScreen<QTableWidget>(settings, "stgDatabases")->item(0, 0)->setText(QStringLiteral("abc2"));
    EXPECT_EQ(settings->cell(0, 0), QStringLiteral("ABC2"));

    // Exchanges the two active server addresses, so a second click restores the first order.
    settings->Button1Click();
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtRelvaneServerOne")->text(), QStringLiteral("relvane2:56565"));
    settings->Button1Click();
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtRelvaneServerOne")->text(), QStringLiteral("relvane1:56565"));

    // The row counts and not the column: with the description cell current, the double click still
    // takes the code and both addresses of the GHI row.
    inScreen<QTableWidget>(settings, "stgDatabases")->setCurrentCell(2, 1);
    settings->stgDatabasesCellDblClick();
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtDatabase")->text(), QStringLiteral("GHI"));
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtRelvaneServerOne")->text(), QStringLiteral("gamma1:1"));
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtRelvaneServerTwo")->text(), QStringLiteral("gamma2:2"));
}

TEST_F(SettingsScreen, ApplyDropsBlankCodesAndKeepsOtherSections) {
    // Written to another section of the same file beforehand; it has to read back as 2 once Apply
    // has saved the settings.
    login_settings::writeWorkerList(settingsPath(), 2);
    // Adds rows 3 and 4. Row 3 has a description but a blank code and is dropped, so row 4 moves
    // up into its place, with " JKL " and " Juniper " trimmed.
    inScreen<QTableWidget>(settings, "stgDatabases")->setRowCount(5);
    settings->setCell(3, 0, QStringLiteral("   "));
    settings->setCell(3, 1, QStringLiteral("Blank code"));
    settings->setCell(4, 0, QStringLiteral(" JKL "));
    settings->setCell(4, 1, QStringLiteral(" Juniper "));
    inScreen<QLineEdit>(settings, "edtParameters")->setText(QStringLiteral("DEBUG"));
    settings->btnApplyClick();
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF", "GHI", "JKL"}));
    EXPECT_EQ(settings->cell(3, 1), QStringLiteral("Juniper"));
    EXPECT_EQ(login_settings::loadSettings(settingsPath()).parameters, QStringLiteral("DEBUG"));
    EXPECT_EQ(login_settings::readWorkerList(settingsPath()), 2);
    EXPECT_TRUE(master->loginHost()->isVisible());
    EXPECT_FALSE(master->settingsHost()->isVisible());
    EXPECT_EQ(master->defaultButton(), inScreen<QPushButton>(screens->frmLogin(), "btnLogin"));
}

TEST_F(SettingsScreen, WritesOnAFreshAccountCreateTheDocumentsFolder) {
    const QString documents = QFileInfo(settingsPath()).absolutePath();
    // Takes away the folder with the file in it, as on an account that has never saved anything.
    // The check is an ASSERT because the rest would prove nothing if the folder were still there.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    inScreen<QLineEdit>(settings, "edtUsername")->setText(QStringLiteral("fresh"));
    EXPECT_NO_THROW(settings->btnApplyClick());
    EXPECT_EQ(login_settings::loadSettings(settingsPath()).username, QStringLiteral("fresh"));
    EXPECT_TRUE(master->loginHost()->isVisible());

    // The Labour Manager's filter is written the same way.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    // Uses the path the program works out for itself, while the next line reads through the
    // fixture's path, so the two have to name the same file.
    EXPECT_NO_THROW(login_settings::writeWorkerList(login_settings::settingsFilePath(), 3));
    EXPECT_EQ(login_settings::readWorkerList(settingsPath()), 3);
}

TEST_F(SettingsScreen, CancelAndEscapeThrowEditsAway) {
    inScreen<QLineEdit>(settings, "edtUsername")->setText(QStringLiteral("someone"));
    inScreen<QTableWidget>(settings, "stgDatabases")->setCurrentCell(0, 0);
    settings->btnGridDelClick();
    // The key goes to the window and not to the screen's handler, so the test also covers the way
    // Escape is passed on to the settings screen.
    QTest::keyClick(master->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF", "GHI"}));
    EXPECT_EQ(inScreen<QLineEdit>(settings, "edtUsername")->text(), QStringLiteral("super"));
    EXPECT_TRUE(master->loginHost()->isVisible());
    EXPECT_EQ(terminations, 0);
}

TEST_F(SettingsScreen, UpdateDatabaseListFromTheCentralList) {
    // An entry starts with @ and holds code, description and two addresses separated by commas,
    // between the @START and @END marks.
    screens->settings().setCentralList(
        QStringLiteral("@START\n@XYZ,Xeric Yards,XY1:56765,xy2:56787\n@UVW,Umber Vale,uv1:1,uv2:2\n@END"));
    dialogs.answer(ModalResult::Cancel);
    settings->btnUpdateDBListClick();
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF", "GHI"}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Update Database List"));
    EXPECT_EQ(terminations, 0);  // a confirmation's Cancel only declines

    // This time no answer was set and the question is accepted. The central list replaces the old
    // one and is not merged with it, and the address XY1:56765 arrives in lower case.
    settings->btnUpdateDBListClick();
    EXPECT_EQ(codes(), (QStringList{"XYZ", "UVW"}));
    EXPECT_EQ(settings->cell(0, 2), QStringLiteral("xy1:56765"));
    // The new list was in the grid only, so Cancel brings back the three stored entries.
    settings->btnCancelClick();
    EXPECT_EQ(codes(), (QStringList{"ABC", "DEF", "GHI"}));

    // The countdown starts anew once the question is answered.
    QTimer* countdown = loginCountdown();
    // Stopping the timer while the dialog is open makes the check below meaningful: it can be
    // active again only if it was started after the answer. The hook refers to a local variable,
    // so it is removed straight after the click.
    TfrmMessageDlg::setShownHook([&](TfrmMessageDlg& dialog) {
        countdown->stop();
        child<QPushButton>(&dialog, "ButtonOk")->click();
    });
    settings->btnUpdateDBListClick();
    TfrmMessageDlg::setShownHook({});
    EXPECT_TRUE(countdown->isActive());

    // An empty central list empties the grid, and with no row left the delete button is disabled.
    screens->settings().setCentralList({});
    settings->btnUpdateDBListClick2();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(inScreen<QPushButton>(settings, "btnGridDel")->isEnabled());
}
