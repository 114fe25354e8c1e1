// Reading JSON from a piece of a body that may end anywhere: a read that
// runs past the end of the piece throws Incomplete, and the caller tries the
// same value again once more bytes have come. Everything malformed throws
// Error ("not valid JSON (...)", with its byte in the whole body).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
        const char* p = at_;
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* const first = p;
        std::uint64_t n = 0;
        while (p != end_ && *p >= '0' && *p <= '9' && p - first < 18) n = n * 10 + std::uint64_t(*p++ - '0');
        if (p == first || p == end_ || (*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' ||
            (*first == '0' && p - first > 1))
            return false;
        value = negative ? -std::int64_t(n) : std::int64_t(n);
        at_ = p;
        return true;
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
    // memcpy, without its call for the short texts most cells hold.
    static void copy(char* out, std::string_view text) {
        const char* in = text.data();
        const std::size_t n = text.size();
        const auto words = [&](auto word) {
            constexpr std::size_t size = sizeof word;
            std::memcpy(&word, in, size);
            std::memcpy(out, &word, size);
            std::memcpy(&word, in + n - size, size);
            std::memcpy(out + n - size, &word, size);
        };
        if (n > 16)
            std::memcpy(out, in, n);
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
    std::size_t unescape(const RawString& string, char* out) const;

    const char* begin_;
    const char* at_;
    const char* end_;
    std::size_t base_;
};

}  // namespace wire
