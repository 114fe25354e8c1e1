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
    for (std::uint32_t word : words)
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(word >> shift) & 0xF]);
    return WriteKey(std::move(text));
}

}  // namespace remote
