// A decoded provider answer, held column by column: numbers in typed arrays,
// all text in a pool of large blocks, no allocation per cell. The client's
// row sets and grid models read it directly.
#pragma once

#include "wire/text_pool.h"
#include "wire/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

class Rows {
public:
    // Parses {"columns": [...], "rows": [[...], ...]}; throws Error when malformed
    // (a cell whose JSON type does not fit its column's type is malformed).
    // RowsDecoder does the same with a body that arrives in pieces.
    static Rows decode(std::string_view body);

    std::size_t rowCount() const { return rowCount_; }
    const std::vector<Column>& columns() const { return columns_; }
    // Case-insensitive; -1 when there is no such column.
    int columnIndex(std::string_view name) const;

    // Cell reads. Indexes out of range throw std::out_of_range; reading a
    // number column as text or a text column as a number throws Error.
    bool isNull(std::size_t row, std::size_t column) const;
    std::int64_t integer(std::size_t row, std::size_t column) const;   // numbers (float rounded); 0 for null
    double real(std::size_t row, std::size_t column) const;            // numbers; 0 for null
    std::string_view text(std::size_t row, std::size_t column) const;  // text kinds; blob bytes decoded; empty for null

    // The heap the cells take: their arrays and text blocks.
    std::size_t heapBytes() const;

private:
    friend class RowsDecoder;
    struct ColumnData {
        std::vector<std::uint8_t> null;  // empty while the column has no null
        std::vector<std::int64_t> integers;
        std::vector<double> reals;
        std::vector<TextPool::Span> texts;
    };
    const ColumnData& at(std::size_t row, std::size_t column) const;
    [[noreturn]] void wrongKind(std::size_t column, const char* wanted) const;

    std::vector<Column> columns_;
    std::vector<ColumnData> data_;
    TextPool pool_;
    std::size_t rowCount_ = 0;
};

}  // namespace wire
