// Reading JSON from a piece of a body that may end anywhere: a read that
// runs past the end of the piece throws Incomplete, and the caller tries the
// same value again once more bytes have come. Everything malformed throws
// Error ("not valid JSON (...)", with its byte in the whole body).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wire {

class JsonCursor {
public:
    struct Incomplete {};

    // `base` is the position of `begin` in the whole body, for messages.
    JsonCursor(const char* begin, const char* end, std::size_t base)
        : begin_(begin), at_(begin), end_(end), base_(base) {}

    std::size_t consumed() const { return static_cast<std::size_t>(at_ - begin_); }
    bool atEnd() const { return at_ == end_; }
    // Reads white space up to the end; false when something else comes first.
    bool onlySpaceLeft();
    // The bytes between two positions given by consumed().
    std::string_view text(std::size_t from, std::size_t to) const { return std::string_view(begin_ + from, to - from); }

    // The next byte that is not white space, left unread.
    char peek() {
        skipSpace();
        return *at_;
    }
    // Reads the next byte that is not white space when it is `c`.
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    // Reads `c` or fails with a message naming `expected`.
    void expect(char c, const char* expected) {
        if (!take(c)) fail(std::string("expected ") + expected);
    }
    // Reads a string as it is written; decode() checks and decodes it.
    struct RawString {
        std::string_view raw;  // between the quotes
        bool plain = false;    // no escape: the decoded text is raw
        bool ascii = false;
    };
    RawString rawString();
    // Writes the decoded text into out (raw.size() bytes suffice), returns its length.
    std::size_t decode(const RawString& string, char* out) const {
        if (!string.plain) return unescape(string, out);
        copy(out, string.raw);
        if (!string.ascii) checkUtf8(string.raw);
        return string.raw.size();
    }
    // The decoded text in `scratch`.
    std::string_view decoded(const RawString& string, std::string& scratch) const;
    // Reads a string and returns its decoded text, in `scratch`.
    std::string_view string(std::string& scratch) { return decoded(rawString(), scratch); }
    // A JSON number's text, checked against the grammar.
    std::string_view number();
    // A plain whole number of up to 18 digits (no fraction, no exponent),
    // read at once; false, with nothing read, for anything else, which
    // number() then reads or refuses.
    bool integer(std::int64_t& value) {
        skipSpace();
        return plainInteger(at_, end_, value);
    }
    // The same on bytes without a cursor, `at` moved past the number; false
    // as well when nothing but digits comes before `end`.
    static bool plainInteger(const char*& at, const char* end, std::int64_t& value) {
        const char* p = at;
        const bool negative = p != end && *p == '-';
        if (negative) ++p;
        const char* const first = p;
        const char* const last = end - first > 18 ? first + 18 : end;
        std::uint64_t n = 0;
        for (unsigned digit; p != last && (digit = unsigned(*p) - '0') < 10; ++p) n = n * 10 + digit;
        if (p == first || p == end || unsigned(*p - '0') < 10 || *p == '.' || *p == 'e' || *p == 'E' ||
            (*first == '0' && p - first > 1))
            return false;
        value = negative ? -std::int64_t(n) : std::int64_t(n);
        at = p;
        return true;
    }
    // Sixteen bytes at once, in vector registers where the machine has them.
    using Block = unsigned char __attribute__((vector_size(16)));
    // From `at`, the first quote, backslash or control character, or `end`.
    // `seen` gathers the bytes passed (and maybe a few after) for isAscii().
    static const char* stringStop(const char* at, const char* end, Block& seen) {
        constexpr std::ptrdiff_t size = sizeof(Block);
        for (; end - at >= size; at += size) {
            Block bytes;
            std::memcpy(&bytes, at, size);
            seen |= bytes;
            const int stop = firstFlag((bytes == '"') | (bytes == '\\') | (bytes < 0x20));
            if (stop >= 0) return at + stop;
        }
        for (; at != end; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"' || c == '\\' || c < 0x20) return at;
            seen[0] |= c;
        }
        return at;
    }
    static bool isAscii(Block seen) { return firstFlag(seen >= 0x80) < 0; }
    // Where in a block of flags (bytes of 0 or all ones) the first one is set, or -1.
    static int firstFlag(Block flags) {
#ifdef __SSE2__
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(flags)));
        return mask != 0 ? std::countr_zero(mask) : -1;
#else
        std::uint64_t low, high;
        std::memcpy(&low, &flags, 8);
        std::memcpy(&high, reinterpret_cast<const char*>(&flags) + 8, 8);
        if (low != 0) return std::countr_zero(low) / 8;
        return high != 0 ? 8 + std::countr_zero(high) / 8 : -1;
#endif
    }
    static bool isUtf8(std::string_view text);
    // memcpy, without its call for the short texts most cells hold.
    [[gnu::always_inline]] static void copy(char* out, std::string_view text) {
        const char* in = text.data();
        const std::size_t n = text.size();
        const auto words = [&](auto word) {
            constexpr std::size_t size = sizeof word;
            std::memcpy(&word, in, size);
            std::memcpy(out, &word, size);
            std::memcpy(&word, in + n - size, size);
            std::memcpy(out + n - size, &word, size);
        };
        if (n > 32)
            std::memcpy(out, in, n);
        else if (n >= 16)
            words(Block{});
        else if (n >= 8)
            words(std::uint64_t{});
        else if (n >= 4)
            words(std::uint32_t{});
        else if (n > 0) {
            out[0] = in[0];
            out[n / 2] = in[n / 2];
            out[n - 1] = in[n - 1];
        }
    }
    // Reads one whole value of any kind, checking it.
    void skipValue();
    // Reads the literal null, true or false whose first letter is next.
    void literal();

    [[noreturn]] void fail(const std::string& what) const;

private:
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
        if (at_ == end_) throw Incomplete{};
    }
    void checkUtf8(std::string_view text) const;
    std::size_t unescape(const RawString& string, char* out) const;

    const char* begin_;
    const char* at_;
    const char* end_;
    std::size_t base_;
};

}  // namespace wire
