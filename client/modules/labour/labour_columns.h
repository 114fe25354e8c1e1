// The shown columns of the Labour Manager's grids. The providers' other
// columns (punch counts, row types, numbers behind names) stay in the row
// sets, where the tabs read them; a grid shows, and a screen reader hears,
// only what a person needs.
#pragma once

#include "modules/row_grid.h"

#include <QColor>

#include <optional>
#include <vector>

class QTableView;

namespace labour_columns {

const std::vector<GridColumnSpec>& workers();
const std::vector<GridColumnSpec>& punches();
const std::vector<GridColumnSpec>& history();
const std::vector<GridColumnSpec>& notes();
// A punch's audit rows, oldest first.
const std::vector<GridColumnSpec>& punchHistory();

// A cell of the row by its column's name; empty when the rows have no such column.
QString cellOf(const wire::Rows& rows, std::size_t row, const char* column);
// "HH:mm" of a date-time or time cell; empty for null.
QString minuteOf(const wire::Rows& rows, std::size_t row, const char* column);

// Shown columns the tabs size.
inline constexpr int kWorkerName = 1;
inline constexpr int kPunchActivityName = 2;
inline constexpr int kNoteAuthor = 1;
inline constexpr int kHistoryComment = 6;

// Style, touch rows and keyboard use of a labour grid: Tab leaves it for the
// next control, the arrow keys move inside it.
void setUpLabourGrid(QTableView* grid);

// A row background from one cell of the row and its rule (row_tints).
RowSetModel::RowBackground tintBy(const char* column, std::optional<QColor> (*rule)(const QString&));

// Shares the grid's width: every column at least its table width and its
// content, and what is left over half to `wide`, half to the others in
// proportion to their widths, so that no column takes a wide screen alone.
// Short of room, `wide` gives way down to its table width.
void shareWidth(QTableView* grid, const std::vector<GridColumnSpec>& columns, int wide);

}  // namespace labour_columns
