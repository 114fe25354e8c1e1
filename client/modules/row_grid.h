// Grids that show a row set: whole-row selection, finger scrolling, a column
// table applied once rows are there, and a batch update that always ends.
#pragma once

#include "remote/row_set_model.h"

#include <QString>

#include <vector>

class QTableView;

struct GridColumnSpec {
    QString source;  // the provider's column
    QString header;
    int width = 0;
    bool visible = true;
    RowSetModel::CellText text = {};  // empty: the value as it is
};

// Binds the model and sets the view up for touch use; the header stays hidden
// until rows are shown.
void setUpRowGrid(QTableView* grid, RowSetModel* model, const std::vector<GridColumnSpec>& columns);
// The same for a grid of another model: whole rows, finger-high and scrolled by a finger.
void setUpTouchGrid(QTableView* grid);
// The model's columns with the table's headers, in the table's order.
std::vector<RowSetModel::Column> modelColumns(const std::vector<GridColumnSpec>& columns);
// Shows the header and applies widths and visibility.
void applyColumnTable(QTableView* grid, const std::vector<GridColumnSpec>& columns);
void hideGridHeader(QTableView* grid);

int gridRowCount(const QTableView* grid);
// The current row, or -1 when no row is selected.
int selectedGridRow(const QTableView* grid);
void selectGridRow(QTableView* grid, int row);
// The shown text of a cell of the selected row (hidden columns included); empty without one.
QString selectedCell(const QTableView* grid, int column);
QString gridCell(const QTableView* grid, int row, int column);

// While it lives the grid neither repaints nor reports selection changes;
// it ends on every path out, a failed fetch included.
class GridBatchUpdate {
public:
    explicit GridBatchUpdate(QTableView* grid);
    ~GridBatchUpdate();
    GridBatchUpdate(const GridBatchUpdate&) = delete;
    GridBatchUpdate& operator=(const GridBatchUpdate&) = delete;

private:
    QTableView* grid_;
    bool signalsWereBlocked_;
};
