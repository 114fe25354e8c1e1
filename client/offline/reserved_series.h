// The number series a tablet holds reserved blocks of: IPM record numbers
// and IPM photo numbers, each drawn from its user's own range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace offline {

struct ReservedSeries {
    const char* name;             // in the queue's file
    std::string_view highest;     // the provider that reads the highest number of a range
    const char* reserveProvider;  // the provider that reserves a block of it for this tablet
};

inline constexpr ReservedSeries kReservedSeries[] = {
    {"record", "D0016_NewIPMID", "D0040_IPMReserveIDs"},
    {"photo", "D0018_NewIPMPhotoID", "D0041_IPMReservePhotoIDs"},
};

// A user's range: the user number's digits followed by 00000 to 99999; none
// for a number whose range does not fit 32 bits.
struct NumberRange {
    std::int32_t first;
    std::int32_t last;
};
inline std::optional<NumberRange> numberRangeOf(std::int32_t user) {
    if (user <= 0 || user > 21473) return std::nullopt;
    return NumberRange{user * 100000, user * 100000 + 99999};
}

}  // namespace offline
