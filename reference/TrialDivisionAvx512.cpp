#include "prime/Avx512Lanes.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_AVX512_KERNEL

#include <algorithm>
#include <bit>

namespace prime {

namespace {

constexpr auto Lanes = static_cast<std::size_t>(avx512::Lanes);
using avx512::LanesBelow;

// The products of rotated with the inverses of the table entries from j on, in the given lanes
// (0 in the others): the masked load reads nothing past a run.
[[gnu::target("avx512f")]] __m512i Products(const DivisorTable& table, std::size_t j,
                                            __m512i rotated, __mmask16 lanes) noexcept {
    return _mm512_mullo_epi32(rotated, _mm512_maskz_loadu_epi32(lanes, &table.oddInverse[j]));
}

// True when a divisor from window.first to last divides n: the lane-wise smallest product over
// the window, two accumulators so that the minimum does not wait for the one before.
[[gnu::target("avx512f")]] bool WindowDivides(const DivisorTable& table,
                                              const DivisorWindow& window, std::int32_t last,
                                              std::uint32_t n) noexcept {
    __m512i smallest = _mm512_set1_epi32(-1);
    __m512i other = smallest;
    for (const OddRun run : OddRuns(window.first, last)) {
        const __m512i rotated = _mm512_set1_epi32(static_cast<int>(std::rotr(n, run.shift)));
        std::size_t j = run.begin;
        for (; j + 2 * Lanes <= run.end; j += 2 * Lanes) {
            smallest = _mm512_min_epu32(smallest, Products(table, j, rotated, 0xffff));
            other = _mm512_min_epu32(other, Products(table, j + Lanes, rotated, 0xffff));
        }
        for (; j < run.end; j += Lanes) {
            const __mmask16 lanes = LanesBelow(static_cast<std::int64_t>(run.end - j));
            smallest = _mm512_mask_min_epu32(smallest, lanes, smallest,
                                             Products(table, j, rotated, lanes));
        }
    }
    const __m512i limit = _mm512_set1_epi32(static_cast<int>(window.limit));
    return _mm512_cmple_epu32_mask(_mm512_min_epu32(smallest, other), limit) != 0;
}

// The first divisor from window.first to last that divides n, or 0. Each run of odd m (one
// power of two) is sorted, so its first hit is its smallest divisor; the smallest over the runs
// is the first in order.
[[gnu::target("avx512f")]] std::int32_t FirstDividing(const DivisorTable& table,
                                                      const DivisorWindow& window,
                                                      std::int32_t last, std::uint32_t n) noexcept {
    const __m512i limit = _mm512_set1_epi32(static_cast<int>(window.limit));
    std::int32_t first = 0;
    for (const OddRun run : OddRuns(window.first, last)) {
        const __m512i rotated = _mm512_set1_epi32(static_cast<int>(std::rotr(n, run.shift)));
        for (std::size_t j = run.begin; j < run.end; j += Lanes) {
            const __mmask16 lanes = LanesBelow(static_cast<std::int64_t>(run.end - j));
            const unsigned within =
                _mm512_mask_cmple_epu32_mask(lanes, Products(table, j, rotated, lanes), limit);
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

[[gnu::target("avx512f")]] std::int32_t FirstDivisorAvx512(std::int32_t n) {
    return FirstDivisorByWindows<WindowDivides, FirstDividing>(n);
}

} // namespace prime

#endif
