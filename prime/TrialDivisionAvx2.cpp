#include "prime/DivisorTable.h"
#include "prime/TrialDivision.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <bit>

namespace prime {

namespace {

constexpr auto Lanes = static_cast<std::int32_t>(DivisorTable::Lanes);

// Divisors handled between two checks for a hit: enough to keep the loads streaming.
constexpr std::int32_t BlocksPerStep = 4;

[[gnu::target("avx2")]] __m256i LoadLanes(const std::uint32_t* values) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// All ones in each lane i whose divisor (the one at index + i) divides every lane of n.
[[gnu::target("avx2")]] __m256i DividingLanes(const DivisorTable& table, std::size_t index,
                                              __m256i n) noexcept {
    const __m256i product = _mm256_mullo_epi32(n, LoadLanes(&table.inverse[index]));
    const __m256i right = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table.shift[index])));
    const __m256i left = _mm256_sub_epi32(_mm256_set1_epi32(32), right);
    // A left shift by 32 gives 0, so an odd divisor's lane keeps the product as it is.
    const __m256i rotated =
        _mm256_or_si256(_mm256_srlv_epi32(product, right), _mm256_sllv_epi32(product, left));
    const __m256i limit = LoadLanes(&table.limit[index]);
    return _mm256_cmpeq_epi32(_mm256_min_epu32(rotated, limit), rotated);
}

// One bit per lane, lane 0 in bit 0.
[[gnu::target("avx2")]] unsigned LaneBits(__m256i lanes) noexcept {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}

[[gnu::target("avx2")]] bool AnyLane(__m256i lanes) noexcept {
    return _mm256_testz_si256(lanes, lanes) == 0;
}

// All ones in lanes 0 to count - 1.
[[gnu::target("avx2")]] __m256i FirstLanes(std::int32_t count) noexcept {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

} // namespace

[[gnu::target("avx2")]] std::int32_t FirstDivisorAvx2(std::int32_t n) {
    const std::int32_t bound = TrialBound(n);
    const DivisorTable& table = Divisors();
    const __m256i value = _mm256_set1_epi32(n);
    std::int32_t d = FirstTrialDivisor;
    for (; d + BlocksPerStep * Lanes - 1 <= bound; d += BlocksPerStep * Lanes) {
        const std::size_t index = DivisorIndex(d);
        const __m256i hits0 = DividingLanes(table, index, value);
        const __m256i hits1 = DividingLanes(table, index + DivisorTable::Lanes, value);
        const __m256i hits2 = DividingLanes(table, index + 2 * DivisorTable::Lanes, value);
        const __m256i hits3 = DividingLanes(table, index + 3 * DivisorTable::Lanes, value);
        if (AnyLane(
                _mm256_or_si256(_mm256_or_si256(hits0, hits1), _mm256_or_si256(hits2, hits3)))) {
            const unsigned bits = LaneBits(hits0) | LaneBits(hits1) << 8U | LaneBits(hits2) << 16U |
                                  LaneBits(hits3) << 24U;
            return d + std::countr_zero(bits);
        }
    }
    for (; d <= bound; d += Lanes) {
        const __m256i hits = _mm256_and_si256(DividingLanes(table, DivisorIndex(d), value),
                                              FirstLanes(bound - d + 1));
        if (AnyLane(hits)) {
            return d + std::countr_zero(LaneBits(hits));
        }
    }
    return 0;
}

bool HasAvx2() noexcept {
    // The library's CPU check also asks the system whether it saves the AVX registers.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

} // namespace prime

#else

namespace prime {

bool HasAvx2() noexcept {
    return false;
}

} // namespace prime

#endif
