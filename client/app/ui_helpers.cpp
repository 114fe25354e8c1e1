/*
 * Does column fitting, a pumped wait, step rounding and the keyboard launch for several screens.
 * FitGridColumn turns a live grid into plain GridColumn values and leaves the arithmetic to
 * FittedColumnWidth, which therefore needs no widget. The wait and the launch lean on platform for
 * the clock and the process start.
 */
#include "app/ui_helpers.h"

#include "base/build_settings.h"
#include "base/platform.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <cmath>

std::optional<double> FittedColumnWidth(double gridWidth, int rowCount, const std::vector<GridColumn>& columns,
                                        int index) {
    if (rowCount <= 0 || columns.empty() || index < 0 || index >= static_cast<int>(columns.size())) return std::nullopt;
    long long others = 0;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (i == index || !columns[i].visible) continue;
        // A width of 100.7 counts as 101; with a 50 wide neighbour (51) as well, a 500 wide grid
        // leaves 500 - 152 - 22 = 326.
        others += static_cast<long long>(std::trunc(columns[i].width)) + 1;
    }
    const double room = gridWidth - static_cast<double>(others) - 22;
    return room > 10 ? room : 10.0;
}

void FitGridColumn(QTableView* grid, int index) {
    if (!grid || !grid->model()) return;
    std::vector<GridColumn> columns;
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        columns.push_back({static_cast<double>(grid->columnWidth(i)), !grid->isColumnHidden(i)});
    }
    if (auto width = FittedColumnWidth(grid->width(), grid->model()->rowCount(), columns, index)) {
        grid->setColumnWidth(index, static_cast<int>(*width));
    }
}

void WaitPumpingMessages(int milliseconds) {
    // Pending events are handled once even when the wait is zero or negative.
    QCoreApplication::processEvents();
    const std::int64_t start = platform::monotonicMs();
    QEventLoop waiter;
    QTimer deadline;
    deadline.setSingleShot(true);
    for (;;) {
        const std::int64_t remaining = milliseconds - (platform::monotonicMs() - start);
        if (remaining <= 0) return;
        // The timer guarantees the wait ends even when no other event comes.
        deadline.start(static_cast<int>(remaining));
        // Blocks until some event arrives, which may be an unrelated one, so the loop measures the
        // remaining time again.
        waiter.processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        if (platform::monotonicMs() - start >= milliseconds) return;
    }
}

double RoundToStep(double value, double step) {
    if (step == 0) return value;
    // With step 5, 12.5 is 2.5 steps, which rounds to 2 and gives 10.
    return std::nearbyint(value / step) * step;  // default rounding mode: halves to even
}

void ShowOnScreenKeyboard() { platform::startDetached(build_settings::value("ULMIRA_KEYBOARD_PROGRAM")); }
