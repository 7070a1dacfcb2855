// The AVX2 kernel's per-number form: eight divisors of one number at a time. Its lane
// operations, joined by the window walk in reference/TrialDivisionInWindows.h.
#include "prime/Avx2Lanes.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace prime {

namespace {

#define PRIME_FORM_TARGET gnu::target("avx2")
#define PRIME_FORM_FIRST_DIVISOR FirstDivisorAvx2

using Vec = __m256i;
using avx2::Lanes;

[[PRIME_FORM_TARGET]] inline Vec Broadcast(std::uint32_t value) noexcept {
    return _mm256_set1_epi32(static_cast<int>(value));
}

[[PRIME_FORM_TARGET]] inline Vec Min(Vec a, Vec b) noexcept {
    return _mm256_min_epu32(a, b);
}

[[PRIME_FORM_TARGET]] inline Vec Products(const DivisorTable& table, std::size_t j,
                                          Vec rotated) noexcept {
    return _mm256_mullo_epi32(rotated, avx2::Load(&table.oddInverse[j]));
}

// All ones in lanes count to 7.
[[PRIME_FORM_TARGET]] inline Vec LanesFrom(std::size_t count) noexcept {
    return _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8),
                              _mm256_set1_epi32(static_cast<int>(count)));
}

// A whole register is read: the table reads ahead of its last entry.
[[PRIME_FORM_TARGET]] inline Vec ProductsBefore(const DivisorTable& table, std::size_t j,
                                                std::size_t end, Vec rotated) noexcept {
    return _mm256_or_si256(Products(table, j, rotated), LanesFrom(end - j));
}

[[PRIME_FORM_TARGET]] inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return avx2::LaneBits(avx2::AtMost(a, b));
}

} // namespace

} // namespace prime

#include "reference/TrialDivisionInWindows.h"

#endif
