/*
 * Makes write keys from four random 32-bit words and checks the text of kept ones.
 */
#include "remote/write_key.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace remote {

WriteKey WriteKey::make() {
    std::array<std::uint32_t, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    // Digits go from the top four bits down and keep leading zeros: 0x2a gives "0000002a". Four
    // words thus fill exactly the 32 characters that fromText demands.
    for (std::uint32_t word : words)
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(word >> shift) & 0xF]);
    return WriteKey(std::move(text), std::chrono::system_clock::now());
}

std::optional<WriteKey> WriteKey::fromText(const std::string& text) {
    if (text.size() != 32) return std::nullopt;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return WriteKey(text, {});
}

}  // namespace remote
