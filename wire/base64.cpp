/*
 * Converts bytes to Base64 text and back, three bytes to four characters of six bits. Both append
 * functions first grow the string and then fill it in place; the decoding one hands the grown part
 * to decodeBase64 and afterwards cuts the string to what was written. Only canonical text is
 * decoded, with padding at the very end and no stray bits.
 */
#include "wire/base64.h"

#include <array>
#include <cstdint>

namespace wire {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Inverts the alphabet at compile time. Its values run from 0 to 63, so 0xFF cannot be one of
// them, and '=' stays invalid here.
constexpr std::array<std::uint8_t, 256> makeReverse() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kReverse = makeReverse();

}  // namespace

void appendBase64(std::string& out, std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t pos = out.size();
    // Rounded up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters. The resize may move the
    // string's storage, so bytes must not be a view into out.
    out.resize(pos + (n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[pos++] = kAlphabet[(v >> 18) & 63];
        out[pos++] = kAlphabet[(v >> 12) & 63];
        out[pos++] = kAlphabet[(v >> 6) & 63];
        out[pos++] = kAlphabet[v & 63];
    }
    // One byte left over, 0x41, gives the values 16 and 16 and so QQ==; two, 0x41 and 0x42, give
    // QUI=.
    if (i < n) {
        const bool two = i + 1 < n;
        const std::uint32_t v = (in[i] << 16) | (two ? in[i + 1] << 8 : 0);
        out[pos++] = kAlphabet[(v >> 18) & 63];
        out[pos++] = kAlphabet[(v >> 12) & 63];
        out[pos++] = two ? kAlphabet[(v >> 6) & 63] : '=';
        out[pos++] = '=';
    }
}

bool appendDecodedBase64(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + text.size() / 4 * 3);
    const std::optional<std::size_t> decoded = decodeBase64(text, out.data() + start);
    // On failure earlier groups may already be written; this cuts them off and restores the old
    // length.
    out.resize(start + decoded.value_or(0));
    return decoded.has_value();
}

// The caller provides room for text.size() / 4 * 3 bytes. Empty text is valid and gives 0, which
// is distinct from nullopt.
std::optional<std::size_t> decodeBase64(std::string_view text, char* out) {
    if (text.size() % 4 != 0) return std::nullopt;
    char* const start = out;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::uint8_t d;
            // With padding 2 this admits '=' at k 2 and 3, with padding 1 at k 3 only; anywhere
            // else it goes to the table and is refused.
            if (c == '=' && last && k >= 4 - padding) {
                d = 0;
            } else {
                d = kReverse[static_cast<unsigned char>(c)];
                if (d == kInvalid) return std::nullopt;
            }
            v = (v << 6) | d;
        }
        // Bits below the last decoded byte must be zero in canonical text.
        if (last && ((padding == 1 && (v & 0xFF)) || (padding == 2 && (v & 0xFFFF)))) return std::nullopt;
        *out++ = static_cast<char>(v >> 16);
        if (!last || padding < 2) *out++ = static_cast<char>((v >> 8) & 0xFF);
        if (!last || padding < 1) *out++ = static_cast<char>(v & 0xFF);
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace wire
