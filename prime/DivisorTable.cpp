#include "prime/DivisorTable.h"

namespace prime {

namespace {

// The inverse of an odd m modulo 2^32 by Newton's iteration: m is its own inverse modulo 8,
// and each step doubles the number of correct low bits (3, 6, 12, 24, 48).
constexpr std::uint32_t InverseOfOdd(std::uint32_t m) noexcept {
    std::uint32_t inverse = m;
    for (int step = 0; step < 4; ++step) {
        inverse *= 2U - m * inverse;
    }
    return inverse;
}

static_assert(InverseOfOdd(3) * 3U == 1U && InverseOfOdd(46339) * 46339U == 1U);

// Every window's limit must also serve its last divisor.
static_assert(std::all_of(Windows.begin(), Windows.end(), [](const DivisorWindow& window) {
    return window.limit <= 0xffffffffU / static_cast<std::uint32_t>(window.last);
}));
static_assert(Windows.back().last >= LargestBound);

} // namespace

DivisorTable::DivisorTable() noexcept {
    for (std::size_t index = 0; index < Size; ++index) {
        oddInverse[index] = InverseOfOdd(static_cast<std::uint32_t>(2 * index + 1));
    }
}

const DivisorTable& Divisors() noexcept {
    static const DivisorTable table;
    return table;
}

namespace {

// Touched at start-up so that the first scan does not pay for building the table.
[[maybe_unused]] const DivisorTable& builtAtStartUp = Divisors();

} // namespace

} // namespace prime
