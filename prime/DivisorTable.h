// Per-divisor constants that turn "d divides n" into a multiplication, a rotation and a comparison.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace prime {

// The smallest trial divisor, and the largest bound any n from 0 to 2147483647 needs.
inline constexpr std::int32_t FirstTrialDivisor = 2;
inline constexpr std::int32_t LargestBound = 46341;

// For d = 2^k * m with m odd: n (any 32-bit value) is a multiple of d exactly when
// rotr(n * inverse, k) <= limit, where inverse * m = 1 modulo 2^32 and
// limit = floor((2^32 - 1) / d). Entry i describes d = FirstTrialDivisor + i. The entries run
// past LargestBound to a whole number of blocks of Lanes, so that a block starting at or below
// LargestBound can always be read in full.
struct DivisorTable {
    // Fills every entry.
    DivisorTable() noexcept;

    static constexpr std::size_t Lanes = 8;
    static constexpr std::size_t Size =
        (LargestBound - FirstTrialDivisor + 1 + Lanes - 1) / Lanes * Lanes;

    alignas(32) std::array<std::uint32_t, Size> inverse;
    alignas(32) std::array<std::uint32_t, Size> limit;
    alignas(32) std::array<std::uint8_t, Size> shift;
};

// The table, built once before main runs (or on first use, whichever comes first).
[[nodiscard]] const DivisorTable& Divisors() noexcept;

// Position of divisor d in the table, for FirstTrialDivisor <= d < FirstTrialDivisor + Size.
[[nodiscard]] constexpr std::size_t DivisorIndex(std::int32_t d) noexcept {
    return static_cast<std::size_t>(d - FirstTrialDivisor);
}

// True when the divisor at index divides n; the scalar form of the test.
[[nodiscard]] inline bool DividesAt(const DivisorTable& table, std::size_t index,
                                    std::uint32_t n) noexcept {
    return std::rotr(n * table.inverse[index], table.shift[index]) <= table.limit[index];
}

} // namespace prime
