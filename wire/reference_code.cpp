/*
 * Writes a record number as base-32 digits, collected lowest first and then emitted in the
 * shuffled order.
 */
#include "wire/reference_code.h"

std::string MakeReferenceCode(std::int32_t n) {
    std::array<char, 6> digits{};  // position 1 first; places above the sixth are dropped
    std::uint32_t rest = n < 0 ? 0u : static_cast<std::uint32_t>(n);
    std::size_t count = 0;
    do {
        if (count < digits.size()) digits[count] = wire::kReferenceAlphabet[rest % 32];
        ++count;
        rest /= 32;
    } while (rest != 0);

    std::string code;
    for (const int position : wire::kReferenceEmissionOrder) {
        // A short number skips the positions it lacks: 34 gives "3K", and 0 gives "7".
        if (static_cast<std::size_t>(position) <= count) code += digits[static_cast<std::size_t>(position) - 1];
    }
    return code;
}
