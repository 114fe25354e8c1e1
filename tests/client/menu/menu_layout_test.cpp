// The menu columns share the window width: the rule, and the real window.
#include "menu_fixture.h"
#include "support/menu_grid.h"

#include "app/master.h"
#include "menu/main_menu.h"
#include "menu/menu_layout.h"

#include <QFrame>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Checks the widths and positions of the seven menu columns, first on the layout functions alone
// and then on the real menu in a resized master window. Visible columns share the width left after
// 10-pixel gaps, up to a cap; the seventh is placed apart from the others, which run from the
// left. The window tests grant menu entries before logging in, and the last one reaches the layout
// through a menu retrieval instead of a resize.
struct WindowCase {
    int width;
    int height;
    int visible;
    int columnWidth;
    int column2Left;
    int column7Left;
};

}  // namespace

TEST(MenuLayoutRule, SharesTheWindowWidthAmongVisibleColumns) {
    const WindowCase cases[] = {
        {1366, 768, 7, 183, 203, 1173},   // remainder of (1366 - 80) / 7 dropped
        {1920, 1080, 7, 250, 270, 1660},  // 262 capped
        {1024, 768, 2, 250, 270, 764},    // (1024 - 30) / 2 capped
        {400, 300, 2, 185, 205, 205},     // below the cap
        {800, 600, 1, 250, 270, 540},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.visible << " visible");
        const auto columns = windowMenuColumns(c.width, c.height, c.visible);
        ASSERT_TRUE(columns.has_value());
        EXPECT_EQ((*columns)[0], QRect(10, 10, c.columnWidth, c.height - 20));
        EXPECT_EQ((*columns)[1].left(), c.column2Left);
        EXPECT_EQ((*columns)[6], QRect(c.column7Left, 10, c.columnWidth, c.height - 20));
        // Column 7 stays out of this loop because it is placed from the right edge: at 1366 wide,
        // column 6 ends 15 pixels before it, the gap of 10 plus the dropped remainder of 5.
        // QRect::right() is left + width - 1, hence the + 1.
        for (int g = 1; g < 6; ++g) {
            EXPECT_EQ((*columns)[g].left(), (*columns)[g - 1].right() + 1 + 10) << "column " << g + 1;
            EXPECT_EQ((*columns)[g].size(), (*columns)[0].size());
        }
    }
    EXPECT_FALSE(windowMenuColumns(1024, 768, 0).has_value());
}

TEST(MenuLayoutRule, FormRuleCapsHigherAndKeepsColumnSevenInPlace) {
    // Only the left edge, top and height of this rectangle come back in the results; its width of
    // 200 gives way to the shared (1920 - 80) / 7 = 262.
    const QRect column7(1500, 30, 200, 500);
    const auto columns = formMenuColumns(1920, column7, 7);
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ((*columns)[0], QRect(10, 30, 262, 500));  // under the form's cap of 275
    EXPECT_EQ((*columns)[5].left(), 10 + 5 * 272);
    EXPECT_EQ((*columns)[6], QRect(1500, 30, 262, 500));
    // (3000 - 80) / 7 would be 417, so the cap applies.
    EXPECT_EQ((*formMenuColumns(3000, column7, 7))[0].width(), 275);
    EXPECT_FALSE(formMenuColumns(1920, column7, 0).has_value());
}

TEST_F(MenuTest, ColumnsFollowTheMasterWindowSize) {
    std::vector<MenuEntry> entries;
    for (int g = 1; g <= 7; ++g)
        entries.push_back({QStringLiteral("Group %1").arg(g), QStringLiteral("Module %1").arg(g), 300});
    grantMenu(entries);
    logIn();
    const auto panels = [this](int g) { return menuColumn(menu(), g); };
    resizeMaster(QSize(1366, 768));
    EXPECT_EQ(panels(0)->geometry(), QRect(10, 10, 183, 748));
    EXPECT_EQ(panels(1)->x(), 203);
    EXPECT_EQ(panels(6)->geometry(), QRect(1173, 10, 183, 748));
    resizeMaster(QSize(1920, 1080));
    EXPECT_EQ(panels(0)->geometry(), QRect(10, 10, 250, 1060));
    EXPECT_EQ(panels(6)->x(), 1660);
}

TEST_F(MenuTest, TwoColumnsTakeTheLeftAndRightEdges) {
    grantMenu({{"Production", "Labour", 190}, {"System Information", "Refresh", 999}});
    logIn();
    resizeMaster(QSize(1100, 700));
    const auto panels = [this](int g) { return menuColumn(menu(), g); };
    EXPECT_EQ(panels(0)->geometry(), QRect(10, 10, 250, 680));
    EXPECT_EQ(panels(6)->geometry(), QRect(1100 - 10 - 250, 10, 250, 680));
    // Two columns share 480 - 30, so each gets 225, and column 7 starts at 480 - 10 - 225 = 245.
    resizeMaster(QSize(480, 700));
    EXPECT_EQ(panels(0)->geometry(), QRect(10, 10, 225, 680));
    EXPECT_EQ(panels(6)->geometry(), QRect(245, 10, 225, 680));
}

TEST_F(MenuTest, RetrievalLaysOutTheColumnsItShows) {
    grantMenu({{"Production", "Labour", 190}, {"System Information", "Refresh", 999}});
    logIn();
    ASSERT_EQ(menuColumn(menu(), 0)->width(), 250);
    std::vector<MenuEntry> more;
    for (int g = 2; g <= 6; ++g)
        more.push_back({QStringLiteral("Group %1").arg(g), QStringLiteral("Module %1").arg(g), 300});
    grantMenu(more);
    QSqlQuery last(server->db());
    ASSERT_TRUE(last.exec(QStringLiteral("UPDATE menu_group SET sort = 99 WHERE name = 'System Information'")));
    // This button is the Refresh entry, number 999, so the click retrieves the menu without a
    // login or a resize.
    button(QStringLiteral("btn71"))->click();
    ASSERT_EQ(visibleGrid().size(), 7);
    // 944 / 7 gives 134, well under the 250 checked before the retrieval; a layout left over from
    // two columns would fail here.
    const int w = (1024 - 80) / 7;
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(menuColumn(menu(), g)->geometry(), QRect(10 + g * (w + 10), 10, w, 748)) << "column " << g + 1;
    EXPECT_EQ(menuColumn(menu(), 6)->geometry(), QRect(1024 - 10 - w, 10, w, 748));
}
