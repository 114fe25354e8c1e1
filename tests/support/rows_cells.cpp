/*
 * Lists the columns first as name:type, then the cells row by row as "row,column value", so a
 * difference in shape, type or value shows up with its place.
 */
#include "rows_cells.h"

#include <charconv>

std::vector<std::string> cellTexts(const wire::Rows& rows) {
    std::vector<std::string> cells;
    for (const wire::Column& column : rows.columns())
        cells.push_back(column.name + ":" + std::string(wire::typeName(column.type)));
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        for (std::size_t column = 0; column < rows.columns().size(); ++column) {
            std::string cell = std::to_string(row) + "," + std::to_string(column) + " ";
            const wire::Type type = rows.columns()[column].type;
            // Null is asked first, so no value is fetched from a null cell.
            if (rows.isNull(row, column)) {
                cell += "null";
            } else if (type == wire::Type::Integer) {
                cell += std::to_string(rows.integer(row, column));
            } else if (type == wire::Type::Float) {
                char number[32];
                // to_chars gives the shortest digits that read back as the same value, so unequal
                // numbers never look equal through rounding.
                cell.append(number, std::to_chars(number, number + sizeof number, rows.real(row, column)).ptr);
            } else {
                cell += rows.text(row, column);
            }
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}
