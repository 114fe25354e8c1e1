// A module the shell has never heard of, registered by the test alone: it
// gets a live menu button, opens in its own host, is logged, and returns.
#include "menu_fixture.h"
#include "support/children.h"
#include "support/menu_grid.h"

#include "app/controls.h"
#include "app/master.h"
#include "app/tag.h"
#include "menu/main_menu.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"

#include <QFrame>
#include <QPushButton>

#include <stdexcept>

namespace {

// Registers a module of its own in the menu and follows it from descriptor to screen. The
// descriptor supplies the number, caption, host name and log code, and its open function installs
// the WeatherScreen, logs the opening and shows it; the screen's button hands control back through
// ModuleServices. The fixture adds the descriptor and the menu entries before any login, and the
// tests then open the module by button or launch option and leave it by button or Escape. The last
// test covers numbers the registry refuses.
class WeatherScreen : public QWidget, public ModuleScreen {
public:
    explicit WeatherScreen(ModuleServices& services) : services_(services) {
        const ModuleFrame frame = makeModuleFrame(this, QStringLiteral("Panel_frm301"), QStringLiteral("Weather"));
        root_ = frame.root;
        mainMenu_ = frame.mainMenu;
        connect(mainMenu_, &QPushButton::clicked, this, [this] { btnMainMenuClick(); });
        ++created;
    }
    QWidget* rootPanel() const override { return root_; }
    QPushButton* mainMenuButton() const override { return mainMenu_; }
    void btnMainMenuClick() override { services_.returnToMainMenu(mainMenu_); }

    // Counts constructions across the whole process, so the fixture sets it back to 0 before each
    // test.
    static inline int created = 0;

private:
    ModuleServices& services_;
    QFrame* root_ = nullptr;
    QPushButton* mainMenu_ = nullptr;
};

ModuleDescriptor weatherModule() {
    return {
        .number = 301,
        .caption = QStringLiteral("Weather Station"),
        .autoLoginNames = {QStringLiteral("WEATHER")},
        .host = QStringLiteral("Master301"),
        .accessLogCode = 2301,
        .create = [](ModuleServices& services) { return std::make_unique<WeatherScreen>(services); },
        .open =
            [](ModuleOpening& opening) {
                opening.step(QStringLiteral("Loading..."));
                // Installing yields the existing screen on a later opening: the test below opens
                // twice and still finds created at 1.
                auto& screen = opening.install<WeatherScreen>();
                opening.logOpening();
                opening.show();
                opening.raise();
                // Focus comes last, when the button's host is already shown.
                screen.mainMenuButton()->setFocus();
            },
    };
}

// Weather is the second entry of the first group, which makes its button btn12.
const std::vector<MenuEntry> kMenu{
    {"Production", "Labour Manager", 190},
    {"Production", "Weather", 301},
};

class ThirdModule : public MenuTest {
protected:
    ThirdModule() {
        WeatherScreen::created = 0;
        modules.add(weatherModule());
        grantMenu(kMenu);
    }
    QFrame* weatherHost() const { return master->host(QStringLiteral("Master301")); }
    // The cast gives null when screen 301 is of another type, so the tests assert on the result
    // before using it.
    WeatherScreen* weather() const { return dynamic_cast<WeatherScreen*>(menu()->moduleScreen(301)); }
};

}  // namespace

TEST_F(ThirdModule, OpensInItsOwnHostAndReturns) {
    logIn();
    // The local variable hides the fixture's button(), hence this->.
    QPushButton* button = this->button(QStringLiteral("btn12"));
    // The caption comes from the descriptor; the menu entry itself says Weather.
    EXPECT_EQ(button->text(), QStringLiteral("Weather Station"));
    EXPECT_EQ(tagOf(button), 301);
    ASSERT_TRUE(button->isEnabled());
    ASSERT_NE(weatherHost(), nullptr);
    EXPECT_EQ(WeatherScreen::created, 0);  // created on first use only

    // The second round proves that the screen is reused and that returning leaves the button ready
    // to press again.
    for (int opening = 1; opening <= 2; ++opening) {
        button->click();
        ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
        ASSERT_NE(weather(), nullptr);
        EXPECT_EQ(WeatherScreen::created, 1);
        EXPECT_TRUE(weatherHost()->isVisible());
        EXPECT_FALSE(master->menuHost()->isVisible());
        EXPECT_EQ(weather()->rootPanel()->parentWidget(), weatherHost());
        EXPECT_EQ(master->focusWidget(), weather()->mainMenuButton());
        EXPECT_EQ(button->text(), QStringLiteral("Weather Station"));

        weather()->mainMenuButton()->click();
        EXPECT_TRUE(master->menuHost()->isVisible());
        EXPECT_FALSE(weatherHost()->isVisible());
        EXPECT_EQ(master->focusWidget(), inScreen<QPushButton>(menu(), "btnLogout"));
    }
    const auto openings = moduleOpenings();
    ASSERT_EQ(openings.size(), 2u);
    // The log holds the descriptor's accessLogCode, not the module number 301.
    EXPECT_EQ(openings[0].module, 2301);
    EXPECT_EQ(openings[0].action, QStringLiteral("Open"));
}

TEST_F(ThirdModule, EscapeReturnsToTheMenu) {
    logIn();
    button(QStringLiteral("btn12"))->click();
    ASSERT_TRUE(weatherHost()->isVisible());
    pressEscape();
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(weatherHost()->isVisible());
}

TEST_F(ThirdModule, AutoLoginOpensItByName) {
    // The descriptor lists WEATHER in capitals, so this also shows that the name matches
    // regardless of case.
    createWithStoredLogin(QStringLiteral("AUTOLOGIN=Weather"));
    runStepsTo(0);
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    ASSERT_NE(weather(), nullptr);
    EXPECT_TRUE(weatherHost()->isVisible());
    EXPECT_FALSE(master->menuHost()->isVisible());
    EXPECT_EQ(menuTitle(menu(), 0)->text(), QStringLiteral("Weather Station"));
}

TEST(ModuleRegistry, RefusesNumbersTheMenuCannotOpen) {
    const struct {
        int number;
        const char* why;
    } refused[] = {{0, "0 marks a button off"}, {-5, "below 0"}, {999, "the menu's own Refresh Menu"}, {190, "taken"}};
    ModuleRegistry registry{{.number = 190, .host = QStringLiteral("Master190")}};
    for (const auto& c : refused) {
        EXPECT_THROW(registry.add({.number = c.number, .host = QStringLiteral("MasterX")}), std::invalid_argument)
            << c.why;
    }
    // The four refused additions leave just the module the registry was built with.
    EXPECT_EQ(registry.modules().size(), 1u);
    EXPECT_NE(registry.find(190), nullptr);
    EXPECT_EQ(registry.find(217), nullptr);
}
