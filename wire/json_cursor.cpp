/*
 * Reads JSON tokens by moving at_ towards end_, throwing Incomplete when the piece runs out too
 * early and Error through fail() when the bytes cannot be valid. A string takes two steps:
 * rawString() finds its end and notes escapes and non-ASCII bytes, then decode() does the work
 * those flags call for. skipValue() combines the token readers to check and pass over a whole
 * value. A throw leaves at_ where it had got to, so a retry has to start from a position taken
 * before the value.
 */
#include "wire/json_cursor.h"

#include "wire/value.h"

#include <simdjson.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace wire {
namespace {

constexpr std::size_t kMaxDepth = 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one code point as one to four bytes and returns the position after them. U+20AC takes the
// third branch and becomes E2 82 AC.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

void JsonCursor::fail(const std::string& what) const {
    // The position is the cursor's, so an error found while decoding points past the closing
    // quote, not at the bad escape itself.
    throw Error("not valid JSON (" + what + " at byte " + std::to_string(base_ + consumed()) + ")");
}

bool JsonCursor::onlySpaceLeft() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    return at_ == end_;
}

JsonCursor::RawString JsonCursor::rawString() {
    expect('"', "a string");
    const char* start = at_;
    bool plain = true;
    // Bytes after the closing quote may join in: at worst a text is checked
    // for UTF-8 without need.
    Block seen{};
    for (;;) {
        at_ = stringStop(at_, end_, seen);
        if (at_ == end_) throw Incomplete{};
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"') break;
        // stringStop() halts at a quote, a backslash or a control character, so this is the last
        // of the three.
        if (c != '\\') fail("a control character in a string");
        plain = false;
        // The byte after the backslash may still be to come. Stepping over both keeps an escaped
        // quote from ending the string; whether the escape is a known one is left to unescape().
        if (end_ - at_ < 2) throw Incomplete{};
        at_ += 2;
    }
    const RawString string{std::string_view(start, static_cast<std::size_t>(at_ - start)), plain, isAscii(seen)};
    ++at_;
    return string;
}

bool JsonCursor::isUtf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

void JsonCursor::checkUtf8(std::string_view text) const {
    if (!isUtf8(text)) fail("a string that is not UTF-8");
}

std::size_t JsonCursor::unescape(const RawString& string, char* out) const {
    const std::string_view raw = string.raw;
    char* const start = out;
    const auto hex4 = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            // Running out of raw text is an error here, not Incomplete, since the closing quote
            // has already been found.
            const int digit = i < raw.size() ? hexDigit(raw[i]) : -1;
            if (digit < 0) fail("a \\u escape without four hex digits");
            value = value * 16 + digit;
        }
        return static_cast<char32_t>(value);
    };
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '\\') {
            *out++ = raw[i++];
            continue;
        }
        const char kind = raw[i + 1];  // a backslash never ends the raw text
        i += 2;
        switch (kind) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '/': *out++ = '/'; break;
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u': {
            char32_t c = hex4(i);
            i += 4;
            if (c >= 0xDC00 && c <= 0xDFFF) fail("a lone low surrogate escape");
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= raw.size() || raw[i] != '\\' || raw[i + 1] != 'u') fail("a lone high surrogate escape");
                const char32_t low = hex4(i + 2);
                if (low < 0xDC00 || low > 0xDFFF) fail("a lone high surrogate escape");
                // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. At this point i is at the second backslash, so the six bytes of the low
                // half are skipped next.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            out = putUtf8(out, c);
            break;
        }
        default: fail(std::string("the unknown escape \\") + kind);
        }
    }
    const std::size_t length = static_cast<std::size_t>(out - start);
    // The flag describes the raw bytes. Escapes need no check, because lone surrogates were
    // refused above and putUtf8() writes valid sequences.
    if (!string.ascii) checkUtf8(std::string_view(start, length));
    return length;
}

std::string_view JsonCursor::decoded(const RawString& string, std::string& scratch) const {
    scratch.resize(string.raw.size());
    // decode() finishes writing into the full-size buffer before the resize cuts it to the real
    // length. The returned view holds until scratch changes.
    scratch.resize(decode(string, scratch.data()));
    return scratch;
}

std::string_view JsonCursor::number() {
    skipSpace();
    const char* start = at_;
    const auto digits = [&] {
        const char* first = at_;
        while (at_ != end_ && isDigit(*at_)) ++at_;
        // Digits that touch the end may go on in the next piece: "12" could be the start of "123".
        // So a number is accepted only once a byte after it is there, which also keeps the reads
        // of *at_ below in range.
        if (at_ == end_) throw Incomplete{};
        if (at_ == first) fail("a number without digits");
    };
    if (*at_ == '-' && ++at_ == end_) throw Incomplete{};
    // A leading zero stands alone. For "012" the number is "0", and the "1" is left for the
    // caller's next read to refuse.
    if (*at_ == '0') {
        if (++at_ == end_) throw Incomplete{};
    } else {
        digits();
    }
    if (*at_ == '.') {
        ++at_;
        digits();
    }
    if (*at_ == 'e' || *at_ == 'E') {
        if (++at_ == end_) throw Incomplete{};
        if ((*at_ == '+' || *at_ == '-') && ++at_ == end_) throw Incomplete{};
        digits();
    }
    return std::string_view(start, static_cast<std::size_t>(at_ - start));
}

void JsonCursor::literal() {
    skipSpace();
    const std::string_view word = *at_ == 'n' ? "null" : *at_ == 't' ? "true" : "false";
    const std::size_t available = static_cast<std::size_t>(end_ - at_);
    // Compares only as much as is there, so "nx" fails at once while "nu" goes on to throw
    // Incomplete.
    if (std::string_view(at_, std::min(available, word.size())) != word.substr(0, available)) fail("an unknown word");
    if (available < word.size()) throw Incomplete{};
    at_ += word.size();
}

// Uses a stack of expected closers instead of recursion. For [1,{"a":2}] it pushes ']', reads 1
// and the comma, pushes '}', reads the key and 2, then pops both and returns.
void JsonCursor::skipValue() {
    std::string scratch;
    std::string closers;  // of the arrays and objects open around the cursor
    const auto key = [&] {
        string(scratch);
        expect(':', "':' after a key");
    };
    for (;;) {
        const char c = peek();
        if (c == '[' || c == '{') {
            ++at_;
            if (closers.size() == kMaxDepth) fail("arrays and objects nested deeper than " + std::to_string(kMaxDepth));
            const char closer = c == '[' ? ']' : '}';
            // An empty container is already complete here and goes on to the closing loop like a
            // scalar.
            if (!take(closer)) {
                closers.push_back(closer);
                if (closer == '}') key();
                continue;
            }
        } else if (c == '"') {
            // Decoded only to check its escapes and UTF-8; the text is dropped.
            string(scratch);
        } else if (c == '-' || isDigit(c)) {
            number();
        } else if (c == 'n' || c == 't' || c == 'f') {
            literal();
        } else {
            fail("expected a value");
        }
        // Closes as many containers as end here. A comma leads back to the next value, and in an
        // object its key must come first, so a trailing comma is refused.
        while (!closers.empty()) {
            if (take(',')) {
                if (closers.back() == '}') key();
                break;
            }
            expect(closers.back(), closers.back() == ']' ? "',' or ']'" : "',' or '}'");
            closers.pop_back();
        }
        if (closers.empty()) return;
    }
}

}  // namespace wire
