/*
 * Pins down the exact results of small interface helpers: the launch option search, rounding to a
 * step, fitting a grid column and waiting with events running. The first three are checked against
 * tables of cases, whose failure messages print the inputs. Column fitting is tested twice, first
 * as plain arithmetic and then on a real table view.
 */
#include "app/ui_helpers.h"
#include "base/launch_options.h"
#include "base/platform.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

TEST(HasLaunchOption, IsACaseInsensitiveSubstringTest) {
    struct Case {
        const char* options;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"", "DEBUG", false},
        {"DEBUG", "DEBUG", true},
        {"debug", "DEBUG", true},
        {"FullScreen NoTimeouts", "NOTIMEOUTS", true},
        {"AUTOLOGIN=IPM", "AUTOLOGIN", true},
        {"autologin=labour", "AUTOLOGIN=LABOUR", true},
        {"AUTOLOGIN=LABOUR", "AUTOLOGIN=LABOR", false},
        {"NODEBUGGING", "DEBUG", true},  // no word boundaries
        {"FULL SCREEN", "FULLSCREEN", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasLaunchOption(QString::fromLatin1(c.options), QString::fromLatin1(c.name)), c.expected)
            << c.options << " / " << c.name;
    }
}

TEST(RoundToStep, RoundsHalvesToEven) {
    struct Case {
        double value, step, expected;
    };
    // 12.5 / 5 = 2.5 goes to the even 2 and gives 10, while 17.5 / 5 = 3.5 goes to 4 and gives 20.
    // A step of 0 returns the value unchanged.
    const Case cases[] = {
        {12.5, 5, 10}, {17.5, 5, 20}, {7.4, 0, 7.4}, {13, 5, 15}, {-12.5, 5, -10}, {0.25, 0.5, 0}, {481, 5, 480},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundToStep(c.value, c.step), c.expected) << c.value << " step " << c.step;
    }
}

TEST(FitGridColumn, FillsTheRoomTheOtherVisibleColumnsLeave) {
    struct Case {
        double gridWidth;
        int rows;
        std::vector<GridColumn> columns;
        int index;
        std::optional<double> expected;
    };
    // Visible columns of 100 and 100.7 both count as 101, and a further 22 is taken off. At a grid
    // width of 100 that would leave 100 - 101 - 22 = -23, so the result is held at 10. Without
    // rows, or with an index outside the columns, there is no width at all.
    const Case cases[] = {
        {300, 1, {{100.7, true}, {50, true}}, 1, 177},             // 300 - 101 - 22
        {100, 1, {{100, true}, {50, true}}, 1, 10},                // too narrow
        {300, 1, {{100, true}, {80, false}, {50, true}}, 2, 177},  // hidden column ignored
        {300, 1, {{100, true}, {50, false}}, 1, 177},              // own visibility not consulted
        {300, 0, {{100, true}, {50, true}}, 1, std::nullopt},      // no rows
        {300, 1, {}, 0, std::nullopt},                             // no columns
        {300, 1, {{100, true}}, 1, std::nullopt},                  // index out of range
        {300, 1, {{100, true}}, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittedColumnWidth(c.gridWidth, c.rows, c.columns, c.index), c.expected) << c.gridWidth;
    }
}

TEST(FitGridColumn, SetsTheWidthOnARealGrid) {
    // The model needs rows, since a grid without them gets no fitted width.
    QStandardItemModel model(3, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(400, 200);
    grid.setColumnWidth(0, 120);
    grid.setColumnWidth(1, 60);
    // The hidden column must not take room: only column 0 counts, as 120 + 1, which leaves 257 for
    // column 2.
    grid.setColumnHidden(1, true);
    FitGridColumn(&grid, 2);
    EXPECT_EQ(grid.columnWidth(2), 400 - 121 - 22);
    // Index 7 lies outside the three columns, so the width set before must stay.
    FitGridColumn(&grid, 7);  // ignored
    EXPECT_EQ(grid.columnWidth(2), 400 - 121 - 22);
}

TEST(WaitPumpingMessages, ReturnsAfterTheTimeWhileEventsKeepArriving) {
    int ticks = 0;
    QTimer busy;
    // The timer can fire only while events are processed, so the ticks show that the wait did not
    // simply block.
    QObject::connect(&busy, &QTimer::timeout, [&] { ++ticks; });
    busy.start(2);
    const auto start = platform::monotonicMs();
    WaitPumpingMessages(150);
    const auto elapsed = platform::monotonicMs() - start;
    EXPECT_GE(elapsed, 150);
    // Ten times the requested wait, which leaves room for a slow machine but still catches a wait
    // that hangs on while events keep coming.
    EXPECT_LT(elapsed, 1500);
    EXPECT_GT(ticks, 5);  // the interface kept running inside the wait
}
