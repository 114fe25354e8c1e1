/*
 * Sets up table views for touch, applies column tables to them and reads or moves their selection.
 * A grid is bound to its model first, with the header hidden; the column table is applied once
 * rows are loaded. The selected row is taken from the selection model's current index, and the
 * cell helpers build on that.
 */
#include "modules/row_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScroller>
#include <QTableView>

namespace {

constexpr int kRowHeight = 34;  // a finger's width

}  // namespace

std::vector<RowSetModel::Column> modelColumns(const std::vector<GridColumnSpec>& columns) {
    std::vector<RowSetModel::Column> shown;
    shown.reserve(columns.size());
    for (const GridColumnSpec& column : columns) shown.push_back({column.source, column.header, column.text});
    return shown;
}

void setUpRowGrid(QTableView* grid, RowSetModel* model, const std::vector<GridColumnSpec>& columns) {
    model->setColumns(modelColumns(columns));
    // This gives the grid a new selection model, so connections to the selection model have to be
    // made afterwards.
    grid->setModel(model);
    setUpTouchGrid(grid);
    grid->horizontalHeader()->hide();
}

void setUpTouchGrid(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->hide();
    // Fixed row heights keep long lists cheap to lay out.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setSectionsClickable(false);
    QScroller::grabGesture(grid->viewport(), QScroller::TouchGesture);
}

void applyColumnTable(QTableView* grid, const std::vector<GridColumnSpec>& columns) {
    grid->horizontalHeader()->show();
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    // Stops at the shorter of the two: with five model columns and a table of three, the last two
    // keep their width and visibility.
    for (int i = 0; i < count && i < static_cast<int>(columns.size()); ++i) {
        grid->setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
        grid->setColumnHidden(i, !columns[static_cast<std::size_t>(i)].visible);
    }
}

void hideGridHeader(QTableView* grid) { grid->horizontalHeader()->hide(); }

int gridRowCount(const QTableView* grid) { return grid->model() ? grid->model()->rowCount() : 0; }

int selectedGridRow(const QTableView* grid) {
    // A grid without a model has no selection model yet and counts as having no selection.
    const QModelIndex current = grid->selectionModel() ? grid->selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

void selectGridRow(QTableView* grid, int row) {
    if (row < 0 || row >= gridRowCount(grid)) return;
    // Moves the current index and selects the whole row in one call, since the selected row is
    // read from the current index.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString gridCell(const QTableView* grid, int row, int column) {
    // The row is -1 when nothing is selected, which ends here as an empty text.
    if (!grid->model() || row < 0) return {};
    return grid->model()->index(row, column).data().toString();
}

QString selectedCell(const QTableView* grid, int column) { return gridCell(grid, selectedGridRow(grid), column); }

// Remembers whether the signals were already blocked, so that a batch inside another leaves them
// blocked for the outer one. Blocked signals are dropped, not delivered later: whatever depends on
// the selection must be updated by the caller.
GridBatchUpdate::GridBatchUpdate(QTableView* grid)
    : grid_(grid), signalsWereBlocked_(grid->selectionModel() && grid->selectionModel()->signalsBlocked()) {
    grid_->setUpdatesEnabled(false);
    if (grid_->selectionModel()) grid_->selectionModel()->blockSignals(true);
}

GridBatchUpdate::~GridBatchUpdate() {
    if (grid_->selectionModel()) grid_->selectionModel()->blockSignals(signalsWereBlocked_);
    grid_->setUpdatesEnabled(true);
}
