#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/NeonLanes.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_NEON_KERNEL

#include <arm_neon.h>

#include <bit>

namespace prime {

namespace {

using neon::LaneBits;
using neon::Lanes;
using neon::Load;

// All ones in lanes count to 3.
[[nodiscard]] uint32x4_t LanesFrom(std::size_t count) noexcept {
    const uint32x4_t lane = {0, 1, 2, 3};
    return vcgeq_u32(lane, vdupq_n_u32(static_cast<std::uint32_t>(count < Lanes ? count : Lanes)));
}

// The lane-wise smallest product of rotated with the inverses of the run's entries.
// Two accumulators, so that the minimum does not wait for the one before.
[[nodiscard]] uint32x4_t SmallestProduct(const DivisorTable& table, const OddRun& run,
                                         uint32x4_t rotated, uint32x4_t smallest) noexcept {
    uint32x4_t other = smallest;
    std::size_t j = run.begin;
    for (; j + 2 * Lanes <= run.end; j += 2 * Lanes) {
        smallest = vminq_u32(smallest, vmulq_u32(rotated, Load(&table.oddInverse[j])));
        other = vminq_u32(other, vmulq_u32(rotated, Load(&table.oddInverse[j + Lanes])));
    }
    for (; j < run.end; j += Lanes) {
        // Entries past the run count as no divisor: their products are raised to all ones.
        const uint32x4_t products =
            vorrq_u32(vmulq_u32(rotated, Load(&table.oddInverse[j])), LanesFrom(run.end - j));
        smallest = vminq_u32(smallest, products);
    }
    return vminq_u32(smallest, other);
}

// True when a divisor from window.first to last divides n.
bool WindowDivides(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
                   std::uint32_t n) noexcept {
    uint32x4_t smallest = vdupq_n_u32(0xffffffffU);
    for (const OddRun run : OddRuns(window.first, last)) {
        smallest = SmallestProduct(table, run, vdupq_n_u32(std::rotr(n, run.shift)), smallest);
    }
    return vminvq_u32(smallest) <= window.limit;
}

// The first divisor from window.first to last that divides n, or 0. Each run of odd m (one
// power of two) is sorted, so its first hit is its smallest divisor; the smallest over the runs
// is the first in order.
std::int32_t FirstDividing(const DivisorTable& table, const DivisorWindow& window,
                           std::int32_t last, std::uint32_t n) noexcept {
    const uint32x4_t limit = vdupq_n_u32(window.limit);
    std::int32_t first = 0;
    for (const OddRun run : OddRuns(window.first, last)) {
        const uint32x4_t rotated = vdupq_n_u32(std::rotr(n, run.shift));
        for (std::size_t j = run.begin; j < run.end; j += Lanes) {
            const uint32x4_t products =
                vorrq_u32(vmulq_u32(rotated, Load(&table.oddInverse[j])), LanesFrom(run.end - j));
            const unsigned within = LaneBits(vcleq_u32(products, limit));
            if (within != 0) {
                first = EarlierDivisor(first, run,
                                       j + static_cast<std::size_t>(std::countr_zero(within)));
                break;
            }
        }
    }
    return first;
}

} // namespace

std::int32_t FirstDivisorNeon(std::int32_t n) {
    return FirstDivisorByWindows<WindowDivides, FirstDividing>(n);
}

} // namespace prime

#endif
