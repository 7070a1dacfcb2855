// The chunk form of the AVX-512 kernel: the batch scan of prime/ChunkScanInBatches.h on sixteen
// lanes a register.
#include "prime/Avx512Lanes.h"
#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/KernelForms.h"
#include "prime/TrialBound.h"

#if PRIME_HAS_AVX512_KERNEL

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace prime {

namespace {

#define PRIME_BATCH_TARGET gnu::target("avx512f")
#define PRIME_BATCH_SCAN_CHUNK ScanChunkAvx512

using Vec = __m512i;
constexpr auto Lanes = static_cast<std::size_t>(avx512::Lanes);

// Eight registers a batch on x86-64: one broadcast inverse feeds eight multiply-and-minimum
// pairs, with the eight rotated numbers and eight minimums in 17 of the 32 registers. Four on
// 32-bit x86, whose eight registers keep the minimums while two of the rotated numbers are read
// from the stack.
constexpr std::int32_t KernelBatchLanes = Avx512BatchLanes;
constexpr std::size_t InversesPerLoad = 1;

[[PRIME_BATCH_TARGET]] inline Vec Load(const void* source) noexcept {
    return _mm512_loadu_si512(source);
}

[[PRIME_BATCH_TARGET]] inline void Store(void* target, Vec value) noexcept {
    _mm512_storeu_si512(target, value);
}

// Compressing in the register and storing it whole is quicker than a compressing store on
// processors that split the latter into many steps.
[[PRIME_BATCH_TARGET]] inline std::int32_t StorePacked(void* target, Vec values,
                                                       unsigned bits) noexcept {
    Store(target, _mm512_maskz_compress_epi32(static_cast<__mmask16>(bits), values));
    return std::popcount(bits);
}

[[PRIME_BATCH_TARGET]] inline Vec Broadcast(std::uint32_t value) noexcept {
    return _mm512_set1_epi32(static_cast<int>(value));
}

[[PRIME_BATCH_TARGET]] inline Vec LoadInverses(const std::uint32_t* at) noexcept {
    return _mm512_set1_epi32(static_cast<int>(*at));
}

template <std::size_t Place>
[[PRIME_BATCH_TARGET]] inline Vec LowerBy(Vec smallest, Vec rotated, Vec inverses) noexcept {
    static_assert(Place == 0);
    return _mm512_min_epu32(smallest, _mm512_mullo_epi32(rotated, inverses));
}

using Rotation = __m512i;

[[PRIME_BATCH_TARGET]] inline Rotation RotationBy(int shift) noexcept {
    return _mm512_set1_epi32(shift);
}

[[PRIME_BATCH_TARGET]] inline Vec Rotate(Vec n, Rotation rotation) noexcept {
    return _mm512_rorv_epi32(n, rotation);
}

[[PRIME_BATCH_TARGET]] inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return _mm512_cmple_epu32_mask(a, b);
}

[[PRIME_BATCH_TARGET]] inline unsigned AboveBits(Vec a, Vec b) noexcept {
    return _mm512_cmpgt_epi32_mask(a, b);
}

[[PRIME_BATCH_TARGET]] inline Vec Consecutive(std::int32_t first, std::int32_t last) noexcept {
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_min_epu32(_mm512_add_epi32(_mm512_set1_epi32(first), steps),
                            _mm512_set1_epi32(last));
}

// The lanes whose bound (the nearest integer to the root) is m or more: those with
// n > m * (m - 1), from where the root reaches m - 1/2. Cheaper than the bound itself.
[[PRIME_BATCH_TARGET]] inline __mmask16 BoundReaches(Vec n, std::int32_t m) noexcept {
    return _mm512_cmpgt_epi32_mask(n, _mm512_set1_epi32(m * (m - 1)));
}

// The lanes where the odd m divides n and m <= bound. Any 32-bit n is a multiple of m exactly
// when n * m^-1 <= floor((2^32 - 1) / m).
[[PRIME_BATCH_TARGET]] inline __mmask16 SmallOddDivides(Vec n, std::int32_t m) noexcept {
    const auto inverse = InverseOfOdd(static_cast<std::uint32_t>(m));
    const auto limit = 0xffffffffU / static_cast<std::uint32_t>(m);
    return _mm512_mask_cmple_epu32_mask(
        BoundReaches(n, m), _mm512_mullo_epi32(n, Broadcast(inverse)), Broadcast(limit));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already.
[[PRIME_BATCH_TARGET]] inline unsigned SmallDivisorBits(Vec n) noexcept {
    const __mmask16 byTwo = _mm512_mask_testn_epi32_mask(BoundReaches(n, 2), n, Broadcast(1));
    return byTwo | SmallOddDivides(n, 3) | SmallOddDivides(n, 5) | SmallOddDivides(n, 7);
}

[[PRIME_BATCH_TARGET]] inline void StoreVerdicts(std::uint8_t* at, unsigned passed) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm512_cvtepi32_epi8(_mm512_maskz_set1_epi32(
                                                         static_cast<__mmask16>(passed), 1)));
}

// The integer roots of eight numbers, truncated from their double roots.
[[PRIME_BATCH_TARGET]] inline __m256i TruncatedRoots(__m256i n) noexcept {
    return _mm512_cvttpd_epi32(_mm512_sqrt_pd(_mm512_cvtepi32_pd(n)));
}

// The nearest integer to the root is s + 1, s the truncated one, exactly when n > s^2 + s.
[[PRIME_BATCH_TARGET]] inline Vec Bounds(Vec n) noexcept {
    const __m512i s =
        _mm512_inserti64x4(_mm512_castsi256_si512(TruncatedRoots(_mm512_castsi512_si256(n))),
                           TruncatedRoots(_mm512_extracti64x4_epi64(n, 1)), 1);
    const __m512i edge = _mm512_add_epi32(_mm512_mullo_epi32(s, s), s);
    return _mm512_mask_add_epi32(s, _mm512_cmpgt_epi32_mask(n, edge), s, Broadcast(1));
}

} // namespace

} // namespace prime

#include "prime/ChunkScanInBatches.h"

#endif
