// The user's menu as the server's tables give it, laid on the button grid.
#include "support/menu_grid.h"
#include "menu_fixture.h"

#include "app/master.h"
#include "app/style.h"
#include "app/tag.h"
#include "menu/main_menu.h"
#include "menu/menu_button.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// One menu: the rows granted on the server and the columns expected, in the notation of
// visibleGrid().
struct GridCase {
    const char* name;
    std::vector<MenuEntry> entries;
    QStringList grid;
};

// Prints the case's name in failure messages, where gtest would otherwise dump the bytes of the
// struct.
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

// All entries share one group, so they compete for the buttons of a single column. The client
// modules count up from 301.
std::vector<MenuEntry> manyModules(const QString& group, int count) {
    std::vector<MenuEntry> entries;
    for (int i = 1; i <= count; ++i) entries.push_back({group, QStringLiteral("Report %1").arg(i), 300 + i});
    return entries;
}

// Every entry has a group of its own, so each one asks for a new column.
std::vector<MenuEntry> manyGroups(int count) {
    std::vector<MenuEntry> entries;
    for (int i = 1; i <= count; ++i)
        entries.push_back({QStringLiteral("Group %1").arg(i), QStringLiteral("Module %1").arg(i), 300});
    return entries;
}

QStringList reports(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QStringLiteral("Report %1").arg(i);
    return names;
}

// Column 7 is kept apart: it shows "About Ulmira" unless a group claims it. Groups fill the
// columns from the left, but About and System Information go straight to 7, and nothing fits after
// that. So System Information in first place drops Production and Reports, and of eight groups the
// seventh takes the last column. In the case with blanks, grantMenu writes two groups, since it
// compares names exactly; it is the menu that trims them and puts both modules into one column.
const GridCase kGrids[] = {
    {"NoRows", {}, {"7 About Ulmira: "}},
    {"ThirteenthModuleOfAGroupIsDropped",
     manyModules(QStringLiteral("Reports"), 13),
     {"1 Reports: " + reports(12).join(QStringLiteral(", ")), "7 About Ulmira: "}},
    {"EighthGroupIsDropped",
     manyGroups(8),
     {"1 Group 1: Module 1", "2 Group 2: Module 2", "3 Group 3: Module 3", "4 Group 4: Module 4", "5 Group 5: Module 5",
      "6 Group 6: Module 6", "7 Group 7: Module 7"}},
    {"AboutTakesColumnSevenAfterOthers",
     {{"Production", "Grading", 300}, {"About", "Refresh", 999}},
     {"1 Production: Grading", "7 About: Refresh Menu"}},
    {"SystemInformationFirstDropsEveryLaterGroup",
     {{"System Information", "Refresh", 999}, {"Production", "Labour", 190}, {"Reports", "Yield", 301}},
     {"7 System Information: Refresh Menu"}},
    {"NamesDifferingOnlyInBlanksAreOneGroup",
     {{"Production", "Grading", 300}, {"  Production  ", "Yield", 301}, {"Reports", "Weekly", 302}},
     {"1 Production: Grading, Yield", "2 Reports: Weekly", "7 About Ulmira: "}},
    {"GroupNamedUndefinedFirstOpensNoColumn",
     {{"Undefined", "Hidden", 300}, {"Production", "Grading", 301}},
     {"1 Production: Grading", "7 About Ulmira: "}},
};

class MenuGrid : public MenuTest, public ::testing::WithParamInterface<GridCase> {};

}  // namespace

// The rows are written before the login, so this checks the grid as it is first built.
TEST_P(MenuGrid, ShowsTheServerRowsOnTheGrid) {
    grantMenu(GetParam().entries);
    logIn();
    EXPECT_EQ(visibleGrid(), GetParam().grid);
    // The employee's number is known only when the menu has rows; without any it stays 0, although
    // the login itself succeeded.
    EXPECT_EQ(session->UserID, GetParam().entries.empty() ? 0 : kEmployee);
    EXPECT_TRUE(master->menuHost()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rows, MenuGrid, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// The client module number, and not the name on the server, decides about a button. 190, 217 and
// 999 get fixed captions and are live, so "Workforce" shows as Labour. 0 gets a fixed caption but
// stays disabled, and 300 keeps its own name, trimmed, and is disabled too.
TEST_F(MenuTest, OnlyLabourIpmAndRefreshAreLive) {
    grantMenu({{"Production", "Workforce", 190},
               {"Production", "Scouting", 217},
               {"Production", "Reload", 999},
               {"Production", "Tablet things", 0},
               {"Production", "  Grading  ", 300}});
    logIn();
    struct Expected {
        const char* button;
        const char* text;
        bool live;
        int tag;
    };
    const Expected expected[] = {
        {"btn11", "Labour", true, 190},       {"btn12", "IPM", true, 217},    {"btn13", "Refresh Menu", true, 999},
        {"btn14", "Ulmira Tablet", false, 0}, {"btn15", "Grading", false, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.button);
        QPushButton* module = button(QLatin1String(e.button));
        EXPECT_EQ(module->text(), QLatin1String(e.text));
        EXPECT_TRUE(module->isVisible());
        EXPECT_EQ(module->isEnabled(), e.live);
        EXPECT_EQ(style::styleLookup(module),
                  e.live ? QStringLiteral("btngreenstyle1") : QStringLiteral("btndarkgreenstyle1"));
        // A disabled button has tag 0 and not its module number: Grading was granted as 300 and
        // still shows 0.
        EXPECT_EQ(tagOf(module), e.tag);
    }
    // Five modules were granted, so the sixth button of the column has to stay hidden.
    EXPECT_FALSE(button(QStringLiteral("btn16"))->isVisible());
    EXPECT_EQ(button(QStringLiteral("btnTitle1"))->text(), QStringLiteral("Production"));
}

TEST_F(MenuTest, EachRetrievalStartsFromAnEmptyGrid) {
    grantMenu(manyGroups(3));
    logIn();
    // Three groups and the About column, which is there without any rows.
    ASSERT_EQ(visibleGrid().size(), 4);
    QSqlQuery revoke(server->db());
    // Takes the modules away on the server only; the grid still shows the old menu until it is
    // retrieved again.
    ASSERT_TRUE(revoke.exec(QStringLiteral("DELETE FROM module_access")));
    // The title of column 7 fetches the menu anew, here with no rows left.
    menu()->btnTitle7Click();
    EXPECT_EQ(visibleGrid(), QStringList{QStringLiteral("7 About Ulmira: ")});
    EXPECT_EQ(session->UserID, 0);
    // Goes over hidden buttons as well, as they must not keep a number or stay enabled from an
    // earlier menu.
    for (QPushButton* module : menuButtons(menu())) {
        EXPECT_EQ(tagOf(module), 0);
        EXPECT_FALSE(module->isEnabled());
    }
}

// Needs neither a server nor a login, so it is a plain TEST that calls fittedFont directly.
TEST(MenuButtonText, LongCaptionsWrapInASmallerFontInsteadOfClipping) {
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(14);
    const QSize area(170, 32);
    // A text that fits keeps the base size of 14 points; the font is only ever made smaller.
    EXPECT_EQ(fittedFont(base, QStringLiteral("Yield"), area).pointSizeF(), 14);
    const QString longName = QStringLiteral("Crop Registration and Planning");
    const QFont fitted = fittedFont(base, longName, area);
    EXPECT_LT(fitted.pointSizeF(), 14);
    // Above the floor of 8, so the size was chosen because the text fits and not because the
    // shrinking ran out.
    EXPECT_GT(fitted.pointSizeF(), 8);
    // Measured again with word wrap and the same area, to check the result independently of how
    // fittedFont found it.
    const QRect needed =
        QFontMetrics(fitted).boundingRect(QRect(QPoint(), area), Qt::AlignCenter | Qt::TextWordWrap, longName);
    EXPECT_LE(needed.height(), area.height());
    EXPECT_LE(needed.width(), area.width());
    // Sixty letters without a blank offer no place to wrap and cannot fit into 170 pixels at a
    // readable size.
    EXPECT_EQ(fittedFont(base, QString(60, QLatin1Char('W')), area).pointSizeF(), 8);  // the floor, never smaller
}
