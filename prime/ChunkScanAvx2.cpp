// The chunk form of the AVX2 kernel: the batch scan of prime/ChunkScanInBatches.h on eight lanes
// a register.
#include "prime/Avx2Lanes.h"
#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/KernelForms.h"
#include "prime/TrialBound.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace prime {

namespace {

#define PRIME_BATCH_TARGET gnu::target("avx2")
#define PRIME_BATCH_SCAN_CHUNK ScanChunkAvx2

using Vec = __m256i;
using avx2::Lanes;

// Six registers a batch on x86-64: with the six rotated numbers, six minimums, the inverse and
// a product the loop stays within the sixteen registers (seven gain nothing). Four on 32-bit x86,
// whose eight registers keep the minimums while two of the rotated numbers are read from the
// stack.
constexpr std::int32_t KernelBatchLanes = Avx2BatchLanes;

// Each inverse is broadcast from the table on its own.
constexpr std::size_t InversesPerLoad = 1;

[[PRIME_BATCH_TARGET]] inline Vec Broadcast(std::uint32_t value) noexcept {
    return _mm256_set1_epi32(static_cast<int>(value));
}

[[PRIME_BATCH_TARGET]] inline Vec LoadInverses(const std::uint32_t* at) noexcept {
    return Broadcast(*at);
}

template <std::size_t Place>
[[PRIME_BATCH_TARGET]] inline Vec LowerBy(Vec smallest, Vec rotated, Vec inverse) noexcept {
    static_assert(Place == 0);
    return _mm256_min_epu32(_mm256_mullo_epi32(rotated, inverse), smallest);
}

using avx2::Load;

[[PRIME_BATCH_TARGET]] inline void Store(void* target, Vec value) noexcept {
    _mm256_storeu_si256(static_cast<__m256i*>(target), value);
}

// The counts of the two shifts that make the rotation.
struct Rotation {
    __m128i right;
    __m128i left;
};

[[PRIME_BATCH_TARGET]] inline Rotation RotationBy(int shift) noexcept {
    return {_mm_cvtsi32_si128(shift), _mm_cvtsi32_si128(32 - shift)};
}

// A left shift by 32 gives 0, so shift 0 leaves the number as it is.
[[PRIME_BATCH_TARGET]] inline Vec Rotate(Vec n, Rotation rotation) noexcept {
    return _mm256_or_si256(_mm256_srl_epi32(n, rotation.right), _mm256_sll_epi32(n, rotation.left));
}

using avx2::AtMost;
using avx2::LaneBits;

[[PRIME_BATCH_TARGET]] inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return LaneBits(AtMost(a, b));
}

[[PRIME_BATCH_TARGET]] inline unsigned AboveBits(Vec a, Vec b) noexcept {
    return LaneBits(_mm256_cmpgt_epi32(a, b));
}

// For each set of lanes: the set lanes in increasing order, then the rest, as a permutation.
constexpr std::array<std::array<std::uint8_t, Lanes>, 256> PackedOrder = [] {
    std::array<std::array<std::uint8_t, Lanes>, 256> orders{};
    for (std::size_t bits = 0; bits < orders.size(); ++bits) {
        std::size_t next = 0;
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            if (((bits >> lane) & 1U) != 0) {
                orders[bits][next++] = static_cast<std::uint8_t>(lane);
            }
        }
        while (next < Lanes) {
            orders[bits][next++] = 0;
        }
    }
    return orders;
}();

[[PRIME_BATCH_TARGET]] inline std::int32_t StorePacked(void* target, Vec values,
                                                       unsigned bits) noexcept {
    const __m256i order = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackedOrder[bits].data())));
    Store(target, _mm256_permutevar8x32_epi32(values, order));
    return std::popcount(bits);
}

[[PRIME_BATCH_TARGET]] inline Vec Consecutive(std::int32_t first, std::int32_t last) noexcept {
    const __m256i numbers =
        _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_min_epu32(numbers, _mm256_set1_epi32(last));
}

// All ones in each lane whose bound (the nearest integer to the root) is m or more: those with
// n > m * (m - 1), from where the root reaches m - 1/2. Cheaper than the bound itself.
[[PRIME_BATCH_TARGET]] inline Vec BoundReaches(Vec n, std::int32_t m) noexcept {
    return _mm256_cmpgt_epi32(n, _mm256_set1_epi32(m * (m - 1)));
}

// All ones in each lane where the odd m divides n and m <= bound. Any 32-bit n is a multiple of
// m exactly when n * m^-1 <= floor((2^32 - 1) / m).
[[PRIME_BATCH_TARGET]] inline Vec SmallOddDivides(Vec n, std::int32_t m) noexcept {
    const Vec product =
        _mm256_mullo_epi32(n, Broadcast(InverseOfOdd(static_cast<std::uint32_t>(m))));
    return _mm256_and_si256(AtMost(product, Broadcast(0xffffffffU / static_cast<std::uint32_t>(m))),
                            BoundReaches(n, m));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already. Only the lanes'
// top bits count, and n's lowest bit shifted there is set exactly for the odd ones.
[[PRIME_BATCH_TARGET]] inline unsigned SmallDivisorBits(Vec n) noexcept {
    const Vec byTwo = _mm256_andnot_si256(_mm256_slli_epi32(n, 31), BoundReaches(n, 2));
    return LaneBits(_mm256_or_si256(_mm256_or_si256(byTwo, SmallOddDivides(n, 3)),
                                    _mm256_or_si256(SmallOddDivides(n, 5), SmallOddDivides(n, 7))));
}

inline void StoreVerdicts(std::uint8_t* at, unsigned passed) noexcept {
    StoreLaneBytes<std::uint64_t>(at, passed);
}

// The double root truncates to the integer root s, and the nearest integer is s + 1 exactly
// when n > s^2 + s.
[[PRIME_BATCH_TARGET]] inline Vec Bounds(Vec n) noexcept {
    const __m128i low =
        _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n))));
    const __m128i high =
        _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1))));
    const __m256i s = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m256i edge = _mm256_add_epi32(_mm256_mullo_epi32(s, s), s);
    return _mm256_sub_epi32(s, _mm256_cmpgt_epi32(n, edge));
}

} // namespace

} // namespace prime

#include "prime/ChunkScanInBatches.h"

#endif
