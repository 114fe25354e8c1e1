#include "wire/base64.h"
#include "wire/json.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace wire {
namespace {

void appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out.push_back('"');
}

template <typename Number>
void appendNumber(std::string& out, Number number)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

}  // namespace

RowsWriter::RowsWriter(std::string& out) : out_(out) {}

void RowsWriter::columns(const std::vector<Column>& columns)
{
    columnCount_ = columns.size();
    out_.append("{\"columns\":[");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out_.push_back(',');
        out_.append("{\"name\":");
        appendEscaped(out_, columns[i].name);
        out_.append(",\"type\":\"");
        out_.append(typeName(columns[i].type));
        out_.append("\"}");
    }
    out_.append("],\"rows\":[");
}

void RowsWriter::beginRow()
{
    if (!firstRow_)
        out_.push_back(',');
    firstRow_ = false;
    out_.push_back('[');
    cells_ = 0;
}

void RowsWriter::separate()
{
    if (cells_++)
        out_.push_back(',');
}

void RowsWriter::null()
{
    separate();
    out_.append("null");
}

void RowsWriter::integer(std::int64_t number)
{
    separate();
    appendNumber(out_, number);
}

void RowsWriter::real(double number)
{
    if (!std::isfinite(number))
        throw Error("a float cell must be a finite number");
    separate();
    appendNumber(out_, number);
}

void RowsWriter::text(std::string_view utf8)
{
    separate();
    appendEscaped(out_, utf8);
}

void RowsWriter::blob(std::string_view bytes)
{
    separate();
    out_.push_back('"');
    appendBase64(out_, bytes);
    out_.push_back('"');
}

void RowsWriter::endRow()
{
    if (cells_ != columnCount_)
        throw std::logic_error("wire::RowsWriter: a row has " + std::to_string(cells_)
                               + " cells for " + std::to_string(columnCount_) + " columns");
    out_.push_back(']');
}

void RowsWriter::finish()
{
    out_.append("]}");
}

}  // namespace wire
