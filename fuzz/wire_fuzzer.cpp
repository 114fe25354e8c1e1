// The wire decoders on bytes from the other side: parameter, result, error
// and session bodies, provider answers and Base64. What decodes must encode
// back to the same values; and what the row writer writes must decode back.
#include "fuzz_check.h"

#include "wire/base64.h"
#include "wire/json.h"
#include "wire/rows.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using wire::Column;
using wire::Rows;
using wire::Type;

void params(std::string_view body) {
    std::vector<wire::Param> decoded;
    try {
        decoded = wire::decodeParams(body);
    } catch (const wire::Error&) {
        return;
    }
    FUZZ_REQUIRE(wire::decodeParams(wire::encodeParams(decoded)) == decoded);
}

bool sameCells(const Rows& a, const Rows& b) {
    if (a.columns() != b.columns() || a.rowCount() != b.rowCount()) return false;
    for (std::size_t r = 0; r < a.rowCount(); ++r)
        for (std::size_t c = 0; c < a.columns().size(); ++c) {
            if (a.isNull(r, c) != b.isNull(r, c)) return false;
            const Type type = a.columns()[c].type;
            if (type == Type::Integer ? a.integer(r, c) != b.integer(r, c)
                : type == Type::Float ? a.real(r, c) != b.real(r, c)
                                      : a.text(r, c) != b.text(r, c))
                return false;
        }
    return true;
}

// The body with a blank after every '[' and ',' outside its texts: it means
// the same, but no row of it has the writer's form, so the careful reader
// reads every row that the fast one would.
std::string spacedOut(std::string_view body) {
    std::string spaced;
    bool inText = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        spaced += c;
        if (inText && c == '\\' && i + 1 < body.size())
            spaced += body[++i];
        else if (c == '"')
            inText = !inText;
        else if (!inText && (c == '[' || c == ','))
            spaced += ' ';
    }
    return spaced;
}

// Every cell read as its column's kind, then the whole answer written again;
// and both readers take the same bodies to the same cells.
void rows(std::string_view body) {
    Rows rows;
    try {
        rows = Rows::decode(body);
    } catch (const wire::Error&) {
        bool refused = false;
        try {
            Rows::decode(spacedOut(body));
        } catch (const wire::Error&) {
            refused = true;
        }
        FUZZ_REQUIRE(refused);
        return;
    }
    FUZZ_REQUIRE(sameCells(Rows::decode(spacedOut(body)), rows));
    std::string again;
    wire::RowsWriter writer(again);
    writer.columns(rows.columns());
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        writer.beginRow();
        for (std::size_t c = 0; c < rows.columns().size(); ++c) {
            const Type type = rows.columns()[c].type;
            if (rows.isNull(r, c))
                writer.null();
            else if (type == Type::Integer)
                writer.integer(rows.integer(r, c));
            else if (type == Type::Float)
                writer.real(rows.real(r, c));
            else if (type == Type::Blob)
                writer.blob(rows.text(r, c));
            else
                writer.text(rows.text(r, c));
        }
        writer.endRow();
    }
    writer.finish();
    FUZZ_REQUIRE(sameCells(Rows::decode(again), rows));
}

void singleMembers(std::string_view body) {
    wire::decodeError(body);
    for (auto* decode : {&wire::decodeResult, &wire::decodeSession}) {
        try {
            decode(body);
        } catch (const wire::Error&) {
        }
    }
}

void base64(std::string_view bytes) {
    std::string decoded;
    if (wire::appendDecodedBase64(decoded, bytes)) {
        std::string encoded;
        wire::appendBase64(encoded, decoded);
        FUZZ_REQUIRE(encoded == bytes);
    }
    std::string encoded, back;
    wire::appendBase64(encoded, bytes);
    FUZZ_REQUIRE(wire::appendDecodedBase64(back, encoded) && back == bytes);
}

// UTF-16 to UTF-8 unit by unit, a lone surrogate as U+FFFD.
std::string utf8Of(std::u16string_view text) {
    std::string out;
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            put(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            put(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
        }
    }
    return out;
}

// The bytes as UTF-16 text and as doubles, through the writer and back.
void writtenCells(std::string_view bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({Column{"TEXT", Type::WideString}, Column{"NUMBER", Type::Float}});
    std::vector<double> numbers;
    for (std::size_t at = 0; at + sizeof(double) <= bytes.size(); at += sizeof(double)) {
        double number;
        std::memcpy(&number, bytes.data() + at, sizeof number);
        if (!std::isfinite(number)) continue;
        numbers.push_back(number);
        writer.beginRow();
        writer.text(std::u16string_view(text));
        writer.real(number);
        writer.endRow();
    }
    writer.finish();
    const Rows rows = Rows::decode(body);
    FUZZ_REQUIRE(rows.rowCount() == numbers.size());
    const std::string expected = utf8Of(text);
    for (std::size_t r = 0; r < numbers.size(); ++r) {
        FUZZ_REQUIRE(rows.text(r, 0) == expected);
        const double read = rows.real(r, 1);
        FUZZ_REQUIRE(read == numbers[r] && std::signbit(read) == std::signbit(numbers[r]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    params(bytes);
    rows(bytes);
    singleMembers(bytes);
    base64(bytes);
    writtenCells(bytes);
    return 0;
}
