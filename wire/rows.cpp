#include "wire/rows.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <simdjson.h>

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace wire {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

[[noreturn]] void fail(std::string message)
{
    throw Error("provider answer: " + std::move(message));
}

std::string cellLabel(std::size_t row, const Column& column)
{
    return "row " + std::to_string(row + 1) + ", column \"" + column.name + "\" ("
        + std::string(typeName(column.type)) + ")";
}

bool fitsTextType(Type type, std::string_view text)
{
    switch (type) {
    case Type::Date: return isValidDate(text);
    case Type::DateTime: return isValidDateTime(text);
    case Type::Time: return isValidTime(text);
    default: return true;
    }
}

Column decodeColumn(element entry, std::size_t index)
{
    std::string_view name, type;
    if (entry["name"].get(name) || entry["type"].get(type))
        fail("column " + std::to_string(index + 1) + " needs a text \"name\" and \"type\"");
    const auto parsed = typeFromName(type);
    if (!parsed)
        fail("column \"" + std::string(name) + "\" has the unknown type \"" + std::string(type)
             + "\"");
    return Column{std::string(name), *parsed};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

}  // namespace

Rows Rows::decode(std::string_view body)
{
    checkBodySize(body);
    thread_local simdjson::dom::parser parser;
    // The parser keeps its buffers for the next answer, but not those of a huge one.
    struct ShrinkAfterHugeBody {
        std::size_t bytes;
        ~ShrinkAfterHugeBody()
        {
            if (bytes > 16u * 1024u * 1024u)
                parser = simdjson::dom::parser();
        }
    } shrink{body.size()};
    element document;
    if (const auto error = parser.parse(body.data(), body.size()).get(document))
        fail(std::string("not valid JSON (") + simdjson::error_message(error) + ")");
    simdjson::dom::array columnList, rowList;
    if (document["columns"].get(columnList))
        fail("no array \"columns\"");
    if (document["rows"].get(rowList))
        fail("no array \"rows\"");

    Rows rows;
    std::size_t index = 0;
    for (element entry : columnList)
        rows.columns_.push_back(decodeColumn(entry, index++));
    const std::size_t width = rows.columns_.size();
    // The parser's element count stops at 16,777,215; the arrays below are
    // written row by row, so they are sized from a count that cannot stop.
    std::size_t height = 0;
    for ([[maybe_unused]] element rowElement : rowList)
        ++height;
    rows.rowCount_ = height;
    rows.data_.resize(width);
    for (std::size_t c = 0; c < width; ++c) {
        ColumnData& data = rows.data_[c];
        data.null.assign(height, 0);
        switch (rows.columns_[c].type) {
        case Type::Integer: data.integers.assign(height, 0); break;
        case Type::Float: data.reals.assign(height, 0.0); break;
        default: data.texts.assign(height, Cell{});
        }
    }
    // Decoded text never outgrows its JSON form, so the pool never moves.
    rows.pool_.reserve(body.size());

    std::size_t r = 0;
    for (element rowElement : rowList) {
        simdjson::dom::array row;
        if (rowElement.get(row))
            fail("row " + std::to_string(r + 1) + " is not an array");
        std::size_t c = 0;
        for (element cell : row) {
            if (c == width)
                fail("row " + std::to_string(r + 1) + " has more than " + std::to_string(width)
                     + " cells");
            ColumnData& data = rows.data_[c];
            const Column& column = rows.columns_[c];
            const element_type kind = cell.type();
            if (kind == element_type::NULL_VALUE) {
                data.null[r] = 1;
            } else if (column.type == Type::Integer) {
                if (kind != element_type::INT64)
                    fail(cellLabel(r, column) + " does not hold a 64-bit whole number");
                data.integers[r] = cell.get_int64().value_unsafe();
            } else if (column.type == Type::Float) {
                double number;
                if (cell.get(number))
                    fail(cellLabel(r, column) + " does not hold a number");
                data.reals[r] = number;
            } else {
                std::string_view text;
                if (cell.get(text))
                    fail(cellLabel(r, column) + " does not hold a text");
                const std::size_t offset = rows.pool_.size();
                if (column.type == Type::Blob) {
                    if (!appendDecodedBase64(rows.pool_, text))
                        fail(cellLabel(r, column) + " is not valid Base64");
                } else {
                    if (!fitsTextType(column.type, text))
                        fail(cellLabel(r, column) + " holds the malformed value \""
                             + std::string(text.substr(0, 40)) + "\"");
                    rows.pool_.append(text);
                }
                data.texts[r] = Cell{static_cast<std::uint32_t>(offset),
                                     static_cast<std::uint32_t>(rows.pool_.size() - offset)};
            }
            ++c;
        }
        if (c != width)
            fail("row " + std::to_string(r + 1) + " has " + std::to_string(c) + " cells for "
                 + std::to_string(width) + " columns");
        ++r;
    }
    return rows;
}

int Rows::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (equalsIgnoringCase(columns_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const Rows::ColumnData& Rows::at(std::size_t row, std::size_t column) const
{
    if (row >= rowCount_ || column >= columns_.size())
        throw std::out_of_range("wire::Rows: cell " + std::to_string(row) + ","
                                + std::to_string(column) + " is outside "
                                + std::to_string(rowCount_) + " x "
                                + std::to_string(columns_.size()));
    return data_[column];
}

void Rows::wrongKind(std::size_t column, const char* wanted) const
{
    throw Error("column \"" + columns_[column].name + "\" is "
                + std::string(typeName(columns_[column].type)) + ", not " + wanted);
}

bool Rows::isNull(std::size_t row, std::size_t column) const
{
    return at(row, column).null[row] != 0;
}

std::int64_t Rows::integer(std::size_t row, std::size_t column) const
{
    const ColumnData& data = at(row, column);
    if (!data.integers.empty())
        return data.integers[row];
    if (!data.reals.empty())
        return std::llround(data.reals[row]);
    wrongKind(column, "a number");
}

double Rows::real(std::size_t row, std::size_t column) const
{
    const ColumnData& data = at(row, column);
    if (!data.reals.empty())
        return data.reals[row];
    if (!data.integers.empty())
        return static_cast<double>(data.integers[row]);
    wrongKind(column, "a number");
}

std::string_view Rows::text(std::size_t row, std::size_t column) const
{
    const ColumnData& data = at(row, column);
    if (data.texts.empty())
        wrongKind(column, "a text");
    const Cell cell = data.texts[row];
    return std::string_view(pool_).substr(cell.offset, cell.length);
}

}  // namespace wire
