// The module buttons: opening the modules, refreshing the menu, the notice for
// a module without a screen, and the access log of each opening.
#include "menu_fixture.h"

#include "app/master.h"
#include "app/style.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/labour/labour_screen.h"
#include "support/children.h"

#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

namespace {

// Buttons are named by column and row. Production fills column 1 in this order, giving btn11,
// btn12 and btn13, while System Information goes to column 7, so Refresh Menu is btn71.
const std::vector<MenuEntry> kMenu{
    {"Production", "Labour Manager", 190},
    {"Production", "IPM", 217},
    {"Production", "Grading", 300},
    {"System Information", "Refresh Menu", 999},
};

// Starts each test logged in, with the menu above on the grid. The accessors look the module
// screens up afresh on each call, so they follow a screen from not yet created to open.
class Launcher : public MenuTest {
protected:
    void SetUp() override {
        // Has to come before logIn, which builds the menu from these rows. Rows granted later show
        // only after a refresh.
        grantMenu(kMenu);
        logIn();
    }
    QString version() const { return QStringLiteral("UT/") + login()->versionText(); }
    // Null until the module has been opened for the first time, as a dynamic_cast of null stays
    // null.
    Tfrm190* labourScreen() const { return dynamic_cast<Tfrm190*>(menu()->moduleScreen(190)); }
    Tfrm217* ipmScreen() const { return dynamic_cast<Tfrm217*>(menu()->moduleScreen(217)); }
    // Goes through the screen's root panel, so the module must have been opened before this is
    // called.
    template <class Control>
    Control* labourControl(const char* name) const {
        return child<Control>(labourScreen()->rootPanel(), name);
    }
    template <class Control>
    Control* ipmControl(const char* name) const {
        return child<Control>(ipmScreen()->rootPanel(), name);
    }
};

}  // namespace

TEST_F(Launcher, ButtonWithoutModuleDoesNothing) {
    QPushButton* grading = button(QStringLiteral("btn13"));
    ASSERT_EQ(tagOf(grading), 0);
    // The handler is called directly because click() does nothing on a disabled button. It serves
    // the whole grid and takes the button pressed as its argument, so btn13 can be passed to
    // btn11Click.
    menu()->btn11Click(grading);
    menu()->btn11Click(master);  // not a button
    EXPECT_EQ(grading->text(), QStringLiteral("Grading"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_EQ(labourScreen(), nullptr);
    EXPECT_TRUE(moduleOpenings().empty());
}

TEST_F(Launcher, RefreshMenuRebuildsAndKeepsItsCaption) {
    // Same group name as the last entry of kMenu, so Weather joins the existing System Information
    // group as its second module.
    grantMenu({{"System Information", "Weather", 301}});
    QPushButton* refresh = button(QStringLiteral("btn71"));
    ASSERT_EQ(refresh->text(), QStringLiteral("Refresh Menu"));
    refresh->click();
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh Menu"));
    // Production reads the same as before, so the refresh neither doubled nor lost the buttons
    // already there.
    EXPECT_EQ(visibleGrid(), (QStringList{QStringLiteral("1 Production: Labour, IPM, Grading"),
                                          QStringLiteral("7 System Information: Refresh Menu, Weather")}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Launcher, LiveModuleWithoutScreenShowsANotice) {
    QPushButton* grading = button(QStringLiteral("btn13"));
    // No module number without a screen gets a live button from the menu itself, so the tag is set
    // by hand to get past the check that stopped the click in ButtonWithoutModuleDoesNothing.
    setTag(grading, 300);
    menu()->btn11Click(grading);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const ShownDialog& notice = dialogs.shown().front();
    EXPECT_EQ(notice.title, QStringLiteral("Module Not Availalable"));
    EXPECT_TRUE(notice.text.startsWith(
        QStringLiteral("The Grading module is not available in this version of Ulmira.  Please contact ")))
        << qPrintable(notice.text);
    EXPECT_FALSE(notice.cancelOffered);
    // The caption has to be back to the module's name once the notice is closed.
    EXPECT_EQ(grading->text(), QStringLiteral("Grading"));
    EXPECT_TRUE(master->menuHost()->isVisible());
}

TEST_F(Launcher, LabourOpensInItsHostWithTheStoredFilterAndIsLogged) {
    // Stored before the click, because the filter is read while the module opens.
    login_settings::writeWorkerList(login_settings::settingsFilePath(), 2);
    QPushButton* labour = button(QStringLiteral("btn11"));
    labour->click();
    // The message is built only when the assertion fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    ASSERT_NE(labourScreen(), nullptr);
    EXPECT_TRUE(master->host(QStringLiteral("Master190"))->isVisible());
    EXPECT_FALSE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->loginHost()->isVisible());
    EXPECT_EQ(labourScreen()->rootPanel()->parentWidget(), master->host(QStringLiteral("Master190")));
    EXPECT_EQ(master->focusWidget(), labourScreen()->mainMenuButton());
    EXPECT_EQ(labour->text(), QStringLiteral("Labour"));
    // The worker grid carries the active filter as its tag. Filter 2 highlights btnAbsentWorkers
    // in green and leaves btnAllWorkers grey; filter 0, further down, swaps the two.
    EXPECT_EQ(tagOf(labourControl<QTableView>("stgWorkers")), 2);
    EXPECT_EQ(style::styleLookup(labourControl<QPushButton>("btnAbsentWorkers")), QStringLiteral("btngreenstyle1"));
    EXPECT_EQ(style::styleLookup(labourControl<QPushButton>("btnAllWorkers")), QStringLiteral("btndarkgreystyle1"));
    EXPECT_EQ(labourControl<QTabWidget>("TabControl1")->currentWidget(), labourControl<QWidget>("TabRawPunches"));
    const auto openings = moduleOpenings();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].username, QStringLiteral("SUPER"));
    // The log holds the client module plus 2000: 190 is written as 2190, and IPM's 217 as 2217.
    EXPECT_EQ(openings[0].module, 2190);
    EXPECT_EQ(openings[0].action, QStringLiteral("Open"));
    EXPECT_EQ(openings[0].version, version());

    // A second opening reuses the screen and reads the filter again.
    Tfrm190* first = labourScreen();
    first->btnMainMenuClick();
    // Changed between the openings, so a tag of 0 afterwards can only come from reading the
    // settings again and not from the state the screen kept.
    login_settings::writeWorkerList(login_settings::settingsFilePath(), 0);
    labour->click();
    EXPECT_EQ(labourScreen(), first);
    EXPECT_EQ(tagOf(labourControl<QTableView>("stgWorkers")), 0);
    EXPECT_EQ(style::styleLookup(labourControl<QPushButton>("btnAllWorkers")), QStringLiteral("btngreenstyle1"));
    EXPECT_EQ(style::styleLookup(labourControl<QPushButton>("btnAbsentWorkers")), QStringLiteral("btndarkgreystyle1"));
    // Reusing the screen still counts as an opening, so a second row is logged.
    EXPECT_EQ(moduleOpenings().size(), 2u);
}

TEST_F(Launcher, IpmOpensInItsHostAndIsLogged) {
    button(QStringLiteral("btn12"))->click();
    // A failed access log would show up here as a dialog, with its text in the test's output.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    ASSERT_NE(ipmScreen(), nullptr);
    EXPECT_TRUE(master->host(QStringLiteral("Master217"))->isVisible());
    EXPECT_FALSE(master->menuHost()->isVisible());
    EXPECT_EQ(master->focusWidget(), ipmScreen()->mainMenuButton());
    // Opening leaves the first template in front, with the button asking for a to-do item.
    EXPECT_EQ(ipmControl<QTabWidget>("TabControlTemplates")->currentWidget(), ipmControl<QWidget>("Template00"));
    EXPECT_EQ(ipmControl<QPushButton>("btnAddIPMRecord")->text(), QStringLiteral("Select To-Do Item"));
    EXPECT_EQ(button(QStringLiteral("btn12"))->text(), QStringLiteral("IPM"));
    const auto openings = moduleOpenings();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].module, 2217);
    EXPECT_EQ(openings[0].action, QStringLiteral("Open"));
    EXPECT_EQ(openings[0].version, version());
}

TEST_F(Launcher, FailedAccessLogAsksAndOkGoesOn) {
    // Ok comes first because it leaves the module open and the loop can return to the menu. Cancel
    // asks for termination, so it comes last.
    for (const ModalResult answer : {ModalResult::Ok, ModalResult::Cancel}) {
        SCOPED_TRACE(answer == ModalResult::Ok ? "Ok" : "Cancel");
        QSqlQuery drop(server->db());
        // Without its table the log entry cannot be written. IF EXISTS is needed for the second
        // pass, where the table is already gone.
        ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE IF EXISTS module_log")));
        // Dialogs and terminations add up over both passes, so each pass compares with the counts
        // it started from.
        const size_t before = dialogs.shown().size();
        const int terminated = terminations;
        // The answer must be ready before the click, since the question is asked and answered
        // while click() runs.
        dialogs.answer(answer);
        button(QStringLiteral("btn12"))->click();
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        const ShownDialog& asked = dialogs.shown().back();
        EXPECT_EQ(asked.title, QStringLiteral("Connection Error"));
        EXPECT_TRUE(
            asked.text.startsWith(QStringLiteral("An error was encoutnered after logging into the DEMO database.\n\n")))
            << qPrintable(asked.text);
        // Only the fixed parts of the text are compared; the database's own error message and
        // number stand between them.
        EXPECT_TRUE(asked.text.contains(QStringLiteral("(error number "))) << qPrintable(asked.text);
        EXPECT_TRUE(asked.text.endsWith(QStringLiteral("\n\nWould you like to continue?")));
        EXPECT_TRUE(asked.cancelOffered);
        // Ok leaves the count as it was, and Cancel raises it by exactly one.
        EXPECT_EQ(terminations, terminated + (answer == ModalResult::Cancel ? 1 : 0));
        if (answer == ModalResult::Ok) {
            EXPECT_TRUE(master->host(QStringLiteral("Master217"))->isVisible());
            EXPECT_FALSE(master->menuHost()->isVisible());
            // Leaves the module, so the Cancel pass clicks the button from the menu again.
            ipmScreen()->btnMainMenuClick();
        }
    }
}

TEST_F(Launcher, UnreadableWorkerFilterStopsTheOpeningOnTheMenu) {
    QFile settings(login_settings::settingsFilePath());
    ASSERT_TRUE(settings.open(QIODevice::Append));
    // The leading line break keeps the section header on a line of its own, even if the file did
    // not end with one. "two" cannot be read as a number, which is what makes the opening fail.
    settings.write("\r\n[Defaults-190-Labour]\r\nWorkerList=two\r\n");
    settings.close();
    QPushButton* labour = button(QStringLiteral("btn11"));
    // Called directly and not through click(), because Qt does not support exceptions that pass
    // through a signal and its slot.
    EXPECT_THROW(menu()->btn11Click(labour), login_settings::SettingsValueError);
    // The screen is created before the filter is read, so it exists although its host stays
    // hidden. The controls looked up below need it.
    ASSERT_NE(labourScreen(), nullptr);
    EXPECT_FALSE(master->host(QStringLiteral("Master190"))->isVisible());
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_EQ(labour->text(), QStringLiteral("Labour"));
    // The filter was never applied, so the screen still has its initial highlight.
    EXPECT_EQ(style::styleLookup(labourControl<QPushButton>("btnAllWorkers")), QStringLiteral("btngreenstyle1"));
    // The log entry is written only after the filter has been read, so a failed opening leaves no
    // trace there.
    EXPECT_TRUE(moduleOpenings().empty());
}
