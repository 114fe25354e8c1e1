/*
 * Computes column rectangles from plain numbers and touches no widgets; both rules share one width
 * formula and one chain for the first six columns.
 */
#include "menu/menu_layout.h"

#include <algorithm>

namespace {

// Takes off a gap of 10 beside each column and one more at the end: 1024 wide with 7 visible gives
// (1024 - 80) / 7 = 134. The caller must rule out a count of 0, which would divide by zero.
int columnWidth(int width, int visible, int cap) { return std::min((width - (visible + 1) * 10) / visible, cap); }

// Leaves the seventh rectangle for the caller to set.
MenuColumns chain(int width, int top, int height) {
    MenuColumns columns;
    int left = 10;
    for (int i = 0; i < 6; ++i) {
        columns[i] = QRect(left, top, width, height);
        left += width + 10;
    }
    return columns;
}

}  // namespace

std::optional<MenuColumns> windowMenuColumns(int windowWidth, int windowHeight, int visibleColumns, int cap) {
    if (visibleColumns <= 0) return std::nullopt;
    const int w = columnWidth(windowWidth, visibleColumns, cap);
    MenuColumns columns = chain(w, 10, windowHeight - 20);
    columns[6] = QRect(windowWidth - 10 - w, 10, w, windowHeight - 20);
    return columns;
}

std::optional<MenuColumns> formMenuColumns(int formWidth, const QRect& column7, int visibleColumns, int cap) {
    if (visibleColumns <= 0) return std::nullopt;
    const int w = columnWidth(formWidth, visibleColumns, cap);
    MenuColumns columns = chain(w, column7.top(), column7.height());
    columns[6] = QRect(column7.left(), column7.top(), w, column7.height());
    return columns;
}
