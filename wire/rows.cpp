/*
 * Decodes a whole body by running it through RowsDecoder as a single piece, then serves cell reads
 * from the column arrays it filled. A read goes through at(), which checks both indexes, and then
 * takes the array of the column that is not empty as the sign of its kind. This works because a
 * null cell also has a placeholder entry, so a column with rows has one filled array.
 */
#include "wire/rows.h"

#include "wire/json.h"
#include "wire/rows_decoder.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace wire {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

}  // namespace

Rows Rows::decode(std::string_view body) {
    checkBodySize(body);
    // The size is known here, so the arrays can be sized from the first rows.
    RowsDecoder decoder(body.size());
    decoder.feed(body);
    return decoder.finish();
}

int Rows::columnIndex(std::string_view name) const {
    // Of two names that differ only in case, the first column wins.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (equalsIgnoringCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::size_t Rows::heapBytes() const {
    // Counts capacity, not size, so room reserved but not filled is included.
    std::size_t bytes = pool_.bytes() + data_.capacity() * sizeof(ColumnData);
    for (const ColumnData& data : data_)
        bytes += data.null.capacity() + data.integers.capacity() * sizeof(std::int64_t) +
                 data.reals.capacity() * sizeof(double) + data.texts.capacity() * sizeof(TextPool::Span);
    return bytes;
}

const Rows::ColumnData& Rows::at(std::size_t row, std::size_t column) const {
    if (row >= rowCount_ || column >= columns_.size())
        throw std::out_of_range("wire::Rows: cell " + std::to_string(row) + "," + std::to_string(column) +
                                " is outside " + std::to_string(rowCount_) + " x " + std::to_string(columns_.size()));
    return data_[column];
}

void Rows::wrongKind(std::size_t column, const char* wanted) const {
    throw Error("column \"" + columns_[column].name + "\" is " + std::string(typeName(columns_[column].type)) +
                ", not " + wanted);
}

bool Rows::isNull(std::size_t row, std::size_t column) const {
    const std::vector<std::uint8_t>& null = at(row, column).null;
    // Flags exist for all rows or for none, so an empty array means no nulls.
    return !null.empty() && null[row] != 0;
}

std::int64_t Rows::integer(std::size_t row, std::size_t column) const {
    const ColumnData& data = at(row, column);
    if (!data.integers.empty()) return data.integers[row];
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!data.reals.empty()) return std::llround(data.reals[row]);
    wrongKind(column, "a number");
}

double Rows::real(std::size_t row, std::size_t column) const {
    const ColumnData& data = at(row, column);
    if (!data.reals.empty()) return data.reals[row];
    if (!data.integers.empty()) return static_cast<double>(data.integers[row]);
    wrongKind(column, "a number");
}

std::string_view Rows::text(std::size_t row, std::size_t column) const {
    const ColumnData& data = at(row, column);
    if (data.texts.empty()) wrongKind(column, "a text");
    return pool_.view(data.texts[row]);
}

}  // namespace wire
