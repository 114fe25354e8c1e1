#include "wire/base64.h"
#include "wire/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace wire {
namespace {

template <typename Number>
void appendNumber(std::string& out, Number number) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

bool plainAscii(unsigned c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The escape of a character below 0x80 that is not plain.
void appendEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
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

// Whether any of eight bytes needs an escape: below 0x20, '"' or '\\'.
// Bytes from 0x80 up (UTF-8 sequences) never match.
bool anyToEscape(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    const auto anyZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    return ((bytes - 0x20 * kOnes) & ~bytes & kHigh) | anyZero(bytes ^ ('"' * kOnes)) | anyZero(bytes ^ ('\\' * kOnes));
}

void appendEscaped(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i + 8 <= text.size()) {
            std::uint64_t eight;
            std::memcpy(&eight, text.data() + i, 8);
            if (!anyToEscape(eight)) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(text[i++]);
        if (c >= 0x80 || plainAscii(c)) continue;
        out.append(text.data() + runStart, i - 1 - runStart);
        runStart = i;
        appendEscape(out, c);
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out.push_back('"');
}

char* putUtf8(char* p, char32_t c) {
    if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
    return p;
}

// Straight from UTF-16 into the output: no intermediate UTF-8 copy per cell.
// Room for the worst case (an escape of six bytes per unit) is made first and
// the rest given back after.
void appendEscaped(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char* const begin = out.data() + start;
    char* p = begin;
    *p++ = '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80 && plainAscii(c)) {
            *p++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x80) {
            std::string escape;
            appendEscape(escape, static_cast<unsigned char>(c));
            p = std::copy(escape.begin(), escape.end(), p);
            continue;
        }
        char32_t code = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            code = 0xFFFD;
        }
        p = putUtf8(p, code);
    }
    *p++ = '"';
    out.resize(start + std::size_t(p - begin));
}

// Most measured quantities have at most three decimals (hours, rates); those
// are written as the decimal itself, which reads back as the same double,
// because both it and k / 1000.0 are the double nearest to k / 1000. Others
// take the general shortest form.
void appendReal(std::string& out, double number) {
    constexpr double kScale = 1000.0;
    if (number != 0 && std::fabs(number) < 1e12) {
        const long long k = std::llround(number * kScale);
        if (double(k) / kScale == number) {
            const long long whole = k / 1000;
            const int fraction = int(std::llabs(k % 1000));
            if (k < 0 && whole == 0) out.push_back('-');
            appendNumber(out, whole);
            if (fraction != 0) {
                char digits[4] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                                  char('0' + fraction % 10)};
                std::size_t length = 4;
                while (digits[length - 1] == '0') --length;
                out.append(digits, length);
            }
            return;
        }
    }
    if (number == 0 && std::signbit(number)) {
        out.append("-0.0");  // "-0" would read back as the integer 0
        return;
    }
    const std::size_t start = out.size();
    appendNumber(out, number);
    // The shortest form of a large whole number can be its digits alone, which
    // a reader takes for an integer and cannot hold beyond 64 bits.
    if (out.find_first_of(".e", start) == std::string::npos) out.append(".0");
}

}  // namespace

RowsWriter::RowsWriter(std::string& out) : out_(out) {}

void RowsWriter::columns(const std::vector<Column>& columns) {
    columnCount_ = columns.size();
    out_.append("{\"columns\":[");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out_.push_back(',');
        out_.append("{\"name\":");
        appendEscaped(out_, columns[i].name);
        out_.append(",\"type\":\"");
        out_.append(typeName(columns[i].type));
        out_.append("\"}");
    }
    out_.append("],\"rows\":[");
}

void RowsWriter::beginRow() {
    if (!firstRow_) out_.push_back(',');
    firstRow_ = false;
    out_.push_back('[');
    cells_ = 0;
}

void RowsWriter::separate() {
    if (cells_++) out_.push_back(',');
}

void RowsWriter::null() {
    separate();
    out_.append("null");
}

void RowsWriter::integer(std::int64_t number) {
    separate();
    appendNumber(out_, number);
}

void RowsWriter::real(double number) {
    if (!std::isfinite(number)) throw Error("a float cell must be a finite number");
    separate();
    appendReal(out_, number);
}

void RowsWriter::plainText(std::string_view ascii) {
    separate();
    out_.push_back('"');
    out_.append(ascii);
    out_.push_back('"');
}

void RowsWriter::text(std::string_view utf8) {
    separate();
    appendEscaped(out_, utf8);
}

void RowsWriter::text(std::u16string_view utf16) {
    separate();
    appendEscaped(out_, utf16);
}

void RowsWriter::blob(std::string_view bytes) {
    separate();
    out_.push_back('"');
    appendBase64(out_, bytes);
    out_.push_back('"');
}

void RowsWriter::endRow() {
    if (cells_ != columnCount_)
        throw std::logic_error("wire::RowsWriter: a row has " + std::to_string(cells_) + " cells for " +
                               std::to_string(columnCount_) + " columns");
    out_.push_back(']');
}

void RowsWriter::finish() { out_.append("]}"); }

}  // namespace wire
