#include "prime/Avx2Lanes.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <algorithm>
#include <bit>

namespace prime {

namespace {

using avx2::AtMost;
using avx2::LaneBits;
using avx2::Lanes;
using avx2::Load;

// All ones in lanes count to 7.
[[gnu::target("avx2")]] __m256i LanesFrom(std::size_t count) noexcept {
    return _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8),
                              _mm256_set1_epi32(static_cast<int>(count)));
}

// The lane-wise smallest product of rotated with the inverses of the run's entries.
// Two accumulators, so that the minimum does not wait for the one before.
[[gnu::target("avx2")]] __m256i SmallestProduct(const DivisorTable& table, const OddRun& run,
                                                __m256i rotated, __m256i smallest) noexcept {
    __m256i other = smallest;
    std::size_t j = run.begin;
    for (; j + 2 * Lanes <= run.end; j += 2 * Lanes) {
        smallest =
            _mm256_min_epu32(smallest, _mm256_mullo_epi32(rotated, Load(&table.oddInverse[j])));
        other = _mm256_min_epu32(other,
                                 _mm256_mullo_epi32(rotated, Load(&table.oddInverse[j + Lanes])));
    }
    for (; j < run.end; j += Lanes) {
        // Entries past the run count as no divisor: their products are raised to all ones.
        const __m256i products = _mm256_or_si256(
            _mm256_mullo_epi32(rotated, Load(&table.oddInverse[j])), LanesFrom(run.end - j));
        smallest = _mm256_min_epu32(smallest, products);
    }
    return _mm256_min_epu32(smallest, other);
}

// True when a divisor from window.first to last divides n.
[[gnu::target("avx2")]] bool WindowDivides(const DivisorTable& table, const DivisorWindow& window,
                                           std::int32_t last, std::uint32_t n) noexcept {
    __m256i smallest = _mm256_set1_epi32(-1);
    for (const OddRun run : OddRuns(window.first, last)) {
        const auto rotated = static_cast<int>(std::rotr(n, run.shift));
        smallest = SmallestProduct(table, run, _mm256_set1_epi32(rotated), smallest);
    }
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(window.limit));
    const __m256i within = AtMost(smallest, limit);
    return _mm256_testz_si256(within, within) == 0;
}

// The first divisor from window.first to last that divides n, or 0. Each run of odd m (one
// power of two) is sorted, so its first hit is its smallest divisor; the smallest over the runs
// is the first in order.
[[gnu::target("avx2")]] std::int32_t FirstDividing(const DivisorTable& table,
                                                   const DivisorWindow& window, std::int32_t last,
                                                   std::uint32_t n) noexcept {
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(window.limit));
    std::int32_t first = 0;
    for (const OddRun run : OddRuns(window.first, last)) {
        const __m256i rotated = _mm256_set1_epi32(static_cast<int>(std::rotr(n, run.shift)));
        for (std::size_t j = run.begin; j < run.end; j += Lanes) {
            const __m256i products = _mm256_or_si256(
                _mm256_mullo_epi32(rotated, Load(&table.oddInverse[j])), LanesFrom(run.end - j));
            const unsigned within = LaneBits(AtMost(products, limit));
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

[[gnu::target("avx2")]] std::int32_t FirstDivisorAvx2(std::int32_t n) {
    return FirstDivisorByWindows<WindowDivides, FirstDividing>(n);
}

} // namespace prime

#endif
