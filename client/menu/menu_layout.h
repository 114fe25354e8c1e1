// Places the seven menu columns side by side, all of one width.
#pragma once

#include <QRect>

#include <array>
#include <optional>

using MenuColumns = std::array<QRect, 7>;

// The window rule: columns 1 to 6 chained from the left edge (hidden ones
// keep their place), column 7 at the right edge; the width shares the window
// width among the visible columns, capped. Nothing when no column is visible.
std::optional<MenuColumns> windowMenuColumns(int windowWidth, int windowHeight, int visibleColumns, int cap = 250);

// The form's own rule: the same chain over the form's width with a cap of
// 275, column 7 keeping its place and giving its top and height to the rest.
std::optional<MenuColumns> formMenuColumns(int formWidth, const QRect& column7, int visibleColumns, int cap = 275);
