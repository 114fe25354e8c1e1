// The six-character reference code printed beside an IPM record number:
// base-32 digits in an alphabet whose symbols do not look alike on a dirty
// screen, written in a fixed shuffled order of positions
// (docs/reference-codes.md). The client codes new records with it, the demo
// generator the records it makes: one definition for both.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace wire {

// 32 distinct symbols: the digits 2 to 9 and the capital letters without I and O.
inline constexpr char kReferenceAlphabet[] = "7K3QX9MDA5RWH2TFZ8CJ4NVGE6LSUYPB";
// Positions 1 (least significant digit) to 6, in the order they are written.
inline constexpr std::array<int, 6> kReferenceEmissionOrder{3, 6, 1, 4, 2, 5};

}  // namespace wire

// n of 0 or more; a negative n is coded as 0.
std::string MakeReferenceCode(std::int32_t n);
