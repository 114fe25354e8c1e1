// Small operations shared by several screens.
#pragma once

#include <optional>
#include <vector>

class QTableView;

struct GridColumn {
    double width = 0;
    bool visible = true;
};

// The width the column at `index` gets so that it fills the room the other
// visible columns leave (at least 10); nothing for an empty grid or a bad index.
std::optional<double> FittedColumnWidth(double gridWidth, int rowCount, const std::vector<GridColumn>& columns,
                                        int index);
void FitGridColumn(QTableView* grid, int index);

// Waits about `milliseconds` while the interface keeps processing events
// (timers fire, clicks arrive), so callers must tolerate re-entry.
void WaitPumpingMessages(int milliseconds);

// round(value / step) * step with halves to the even neighbour; step 0 returns value.
double RoundToStep(double value, double step);

// Starts the on-screen keyboard program when it is installed; silent otherwise.
void ShowOnScreenKeyboard();
