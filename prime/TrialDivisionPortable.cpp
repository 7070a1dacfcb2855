#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/TrialDivision.h"

#include <algorithm>
#include <bit>

namespace prime {

namespace {

// True when a divisor from window.first to last divides n: a product of the rotated number with
// an inverse is within the window's limit. No branch inside the window, so that the compiler
// can test several divisors at once.
bool WindowDivides(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
                   std::uint32_t n) noexcept {
    std::uint32_t within = 0;
    for (int k = 0; 1 << k <= last; ++k) {
        const OddRun run = OddRunOf(window.first, last, k);
        const std::uint32_t rotated = std::rotr(n, k);
        for (std::size_t j = OddIndex(run.lowest); j <= OddIndex(run.highest); ++j) {
            within |= rotated * table.oddInverse[j] <= window.limit ? 1U : 0U;
        }
    }
    return within != 0;
}

struct PortableWindowSearch {
    static bool Holds(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
                      std::uint32_t n) noexcept {
        return WindowDivides(table, window, last, n);
    }
    static std::int32_t First(const DivisorTable& table, const DivisorWindow& window,
                              std::int32_t last, std::uint32_t n) noexcept {
        return FirstDivisorBetween(table, window.first, last, window.limit, n);
    }
};

} // namespace

std::int32_t FirstDivisorPortable(std::int32_t n) {
    return FirstDivisorByWindows<PortableWindowSearch>(n);
}

} // namespace prime
