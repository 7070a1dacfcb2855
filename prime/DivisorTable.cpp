#include "prime/DivisorTable.h"

namespace prime {

namespace {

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
