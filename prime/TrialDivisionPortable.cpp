#include "prime/DivisorTable.h"
#include "prime/TrialDivision.h"

namespace prime {

namespace {

// Divisors tested between two branches: one branch per divisor would cost more than the test.
constexpr std::int32_t BlockSize = 8;

// True when a divisor of the block at index divides n.
bool BlockDivides(const DivisorTable& table, std::size_t index, std::uint32_t n) noexcept {
    bool divides = false;
    for (std::size_t i = index; i < index + BlockSize; ++i) {
        divides |= DividesAt(table, i, n);
    }
    return divides;
}

// The first divisor from d to last that divides n, or 0.
std::int32_t FirstDividing(const DivisorTable& table, std::int32_t d, std::int32_t last,
                           std::uint32_t n) noexcept {
    for (; d <= last; ++d) {
        if (DividesAt(table, DivisorIndex(d), n)) {
            return d;
        }
    }
    return 0;
}

} // namespace

std::int32_t FirstDivisorPortable(std::int32_t n) {
    const std::int32_t bound = TrialBound(n);
    const DivisorTable& table = Divisors();
    const auto value = static_cast<std::uint32_t>(n);
    std::int32_t d = FirstTrialDivisor;
    for (; d + BlockSize - 1 <= bound; d += BlockSize) {
        if (BlockDivides(table, DivisorIndex(d), value)) {
            return FirstDividing(table, d, d + BlockSize - 1, value);
        }
    }
    return FirstDividing(table, d, bound, value);
}

} // namespace prime
