// The lane operations both AVX2 forms share. Only for the files of the AVX2 kernels, whose
// functions run only where HasAvx2() is true.
#pragma once

#include "prime/DivisorTable.h"
#include "prime/KernelForms.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <cstddef>

namespace prime::avx2 {

// 32-bit lanes in one vector.
inline constexpr std::size_t Lanes = 8;
static_assert(Lanes <= DivisorTable::ReadAhead);

[[gnu::target("avx2")]] inline __m256i Load(const void* source) noexcept {
    return _mm256_loadu_si256(static_cast<const __m256i*>(source));
}

// All ones in each lane where a <= b, unsigned.
[[gnu::target("avx2")]] inline __m256i AtMost(__m256i a, __m256i b) noexcept {
    return _mm256_cmpeq_epi32(_mm256_min_epu32(a, b), a);
}

// One bit per lane, lane 0 in bit 0.
[[gnu::target("avx2")]] inline unsigned LaneBits(__m256i lanes) noexcept {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}

} // namespace prime::avx2

#endif
