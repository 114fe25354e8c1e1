// Back from a module to the menu, from the menu to the login, and the module
// the launch options open right after the login.
#include "menu_fixture.h"
#include "support/children.h"
#include "support/menu_grid.h"

#include "app/master.h"
#include "app/tag.h"
#include "base/platform.h"
#include "login/login_screen.h"
#include "menu/main_menu.h"
#include "modules/module_screen.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <cctype>

namespace {

const std::vector<MenuEntry> kMenu{{"Production", "Labour", 190}, {"Production", "IPM", 217}};

// Counts how often a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

class MenuReturn : public MenuTest {
protected:
    void expectLoginShown() {
        EXPECT_TRUE(master->loginHost()->isVisible());
        EXPECT_FALSE(master->menuHost()->isVisible());
        EXPECT_EQ(master->defaultButton(), inScreen<QPushButton>(login(), "btnLogin"));
        EXPECT_EQ(master->focusWidget(), inScreen<QLineEdit>(login(), "edtPassword"));
        EXPECT_EQ(master->escapeCount(), 0);
    }
};

}  // namespace

TEST_F(MenuReturn, MainMenuButtonShowsTheMenu) {
    grantMenu(kMenu);
    logIn();
    button(QStringLiteral("btn12"))->click();
    ASSERT_TRUE(master->host(QStringLiteral("Master217"))->isVisible());
    QPushButton* mainMenu = menu()->moduleScreen(217)->mainMenuButton();
    mainMenu->click();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->host(QStringLiteral("Master217"))->isVisible());
    EXPECT_EQ(mainMenu->text(), QStringLiteral("Main Menu"));
    EXPECT_EQ(master->focusWidget(), inScreen<QPushButton>(menu(), "btnLogout"));
    EXPECT_EQ(master->windowTitle(), master->applicationTitle() + QStringLiteral("   DEMO"));
}

TEST_F(MenuReturn, EscapeLeavesTheModuleThenLogsOut) {
    grantMenu(kMenu);
    logIn();
    button(QStringLiteral("btn11"))->click();
    ASSERT_TRUE(master->host(QStringLiteral("Master190"))->isVisible());
    pressEscape();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->host(QStringLiteral("Master190"))->isVisible());
    EXPECT_EQ(master->escapeCount(), 0);
    pressEscape();
    expectLoginShown();
    EXPECT_TRUE(loginCountdown()->isActive());  // the login countdown runs again
    EXPECT_EQ(terminations, 0);
}

TEST_F(MenuReturn, DebugCaptionNamesTheOpenModuleUntilLogout) {
    grantMenu(kMenu);
    logIn(QStringLiteral("DEBUG"));
    const QString title = master->applicationTitle();
    button(QStringLiteral("btn11"))->click();
    EXPECT_EQ(master->windowTitle(), title + QStringLiteral("   DEMO   Labour"));
    menu()->moduleScreen(190)->btnMainMenuClick();
    EXPECT_EQ(master->windowTitle(), title + QStringLiteral("   DEMO"));
    inScreen<QPushButton>(menu(), "btnLogout")->click();
    EXPECT_EQ(master->windowTitle(), title);
}

TEST_F(MenuReturn, NoLogoutNeedsThreeEscapes) {
    grantMenu(kMenu);
    logIn(QStringLiteral("NOLOGOUT NOTIMEOUTS"));
    EXPECT_FALSE(inScreen<QPushButton>(menu(), "btnLogout")->isVisible());
    menu()->btnLogoutClick();  // the hidden button's action alone does nothing
    EXPECT_TRUE(master->menuHost()->isVisible());
    pressEscape();
    pressEscape();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_EQ(master->escapeCount(), 2);
    pressEscape();
    expectLoginShown();
    EXPECT_FALSE(loginCountdown()->isActive());  // no countdown under NOTIMEOUTS
    EXPECT_EQ(terminations, 0);
}

TEST_F(MenuReturn, LogoutKeepsTheMasterState) {
    grantMenu(kMenu);
    logIn();
    inScreen<QPushButton>(menu(), "btnLogout")->click();
    expectLoginShown();
    EXPECT_EQ(session->Username, QStringLiteral("SUPER"));
    EXPECT_EQ(session->UserID, kEmployee);
    EXPECT_EQ(inScreen<QLineEdit>(login(), "edtPassword")->text(), QStringLiteral("green-thumb"));
}

namespace {

struct AutoOpenCase {
    const char* options;
    const char* host;  // the host shown after the login
    const char* titleText;
    int titleTag;
};

void PrintTo(const AutoOpenCase& c, std::ostream* out) { *out << c.options; }

class AutoOpen : public MenuTest, public ::testing::WithParamInterface<AutoOpenCase> {};

const AutoOpenCase kAutoOpens[] = {
    {"AUTOLOGIN=IPM", "Master217", "IPM", 217},
    {"autologin=labour", "Master190", "Labour", 190},
    {"DEBUG AUTOLOGIN=LABOR", "Master190", "Labour", 190},
    {"AUTOLOGIN=XYZ", "Master3", "Production", 0},
};

}  // namespace

// The start-up logs in by itself with a stored user and AUTOLOGIN.
TEST_P(AutoOpen, OpensTheNamedModuleInsteadOfTheMenu) {
    grantMenu(kMenu);
    createWithStoredLogin(QLatin1String(GetParam().options));
    ShowCounter menuShown(master->menuHost());
    runStepsTo(0);
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);

    auto* shown = master->findChild<QFrame*>(QLatin1String(GetParam().host));
    ASSERT_NE(shown, nullptr);
    for (QFrame* host : {master->loginHost(), master->menuHost(), master->host(QStringLiteral("Master190")),
                         master->host(QStringLiteral("Master217"))}) {
        EXPECT_EQ(host->isVisible(), host == shown) << qPrintable(host->objectName());
    }
    EXPECT_EQ(menuShown.shows, shown == master->menuHost() ? 1 : 0);
    EXPECT_EQ(menuTitle(menu(), 0)->text(), QLatin1String(GetParam().titleText));
    EXPECT_EQ(tagOf(menuTitle(menu(), 0)), GetParam().titleTag);
    if (shown == master->menuHost()) return;

    // The focus is on the opened module's own button, never on the hidden menu's.
    auto* mainMenu = shown->findChild<QPushButton*>(QStringLiteral("btnMainMenu"));
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(master->focusWidget(), mainMenu);

    pressEscape();  // back to the menu, which the module's return shows
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(shown->isVisible());
    // Column 1's title keeps the opened module's name until the next retrieval.
    EXPECT_EQ(visibleGrid(), (QStringList{QStringLiteral("1 %1: Labour, IPM").arg(QLatin1String(GetParam().titleText)),
                                          QStringLiteral("7 About Ulmira: ")}));
}

// A logout from wherever it is started leaves only the login screen shown.
TEST_P(AutoOpen, LogoutHidesEveryModuleHost) {
    grantMenu(kMenu);
    createWithStoredLogin(QLatin1String(GetParam().options));
    runStepsTo(0);
    menu()->btnLogoutClick();
    for (QFrame* host : master->hosts()) {
        EXPECT_EQ(host->isVisible(), host == master->loginHost()) << qPrintable(host->objectName());
    }
    EXPECT_TRUE(master->loginHost()->isVisible());
    EXPECT_EQ(master->focusWidget(), inScreen<QLineEdit>(login(), "edtPassword"));
}

INSTANTIATE_TEST_SUITE_P(LaunchOptions, AutoOpen, ::testing::ValuesIn(kAutoOpens),
                         [](const ::testing::TestParamInfo<AutoOpenCase>& info) {
                             std::string name = info.param.options;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The sessions a user logged in with end on the server when he logs out or
// the program ends, so that their tokens stop working on this tablet.
static int liveSessions(server_test::RunningServer& server) {
    QSqlQuery query(server.db());
    query.exec(QStringLiteral("SELECT COUNT(*) FROM app_session WHERE username = 'SUPER'"));
    return query.next() ? query.value(0).toInt() : -1;
}

TEST_F(MenuReturn, LogoutEndsTheUsersSessionsOnTheServer) {
    grantMenu(kMenu);
    logIn();
    ASSERT_GT(liveSessions(*server), 0);
    pressEscape();
    expectLoginShown();
    EXPECT_EQ(liveSessions(*server), 0);
}

TEST_F(MenuReturn, EndingAtOnceEndsTheUsersSessionsFirst) {
    grantMenu(kMenu);
    logIn();
    ASSERT_GT(liveSessions(*server), 0);
    platform::setTerminateHandler([this] {
        ++terminations;
        platform::runLastStep();  // as the real end does
    });
    platform::terminateNow();  // as the inactivity count or a Cancel does
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(liveSessions(*server), 0);
}
