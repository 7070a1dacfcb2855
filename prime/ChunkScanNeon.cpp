// The chunk form of the NEON kernel: the batch scan of prime/ChunkScanInBatches.h on four lanes
// a register.
#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/KernelForms.h"
#include "prime/NeonLanes.h"
#include "prime/TrialBound.h"

#if PRIME_HAS_NEON_KERNEL

#include <arm_neon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace prime {

namespace {

// NEON is part of the architecture: no attribute is needed.
#define PRIME_BATCH_TARGET
#define PRIME_BATCH_SCAN_CHUNK ScanChunkNeon

using Vec = uint32x4_t;
using neon::Lanes;

// Eleven registers a batch: with the eleven rotated numbers, the eleven minimums, the four
// inverses of one load and the products on their way, the loop stays within the 32 registers
// (with twelve, GCC 12 spills one of them in the loop).
constexpr std::int32_t KernelBatchLanes = NeonBatchLanes;

// One load of four inverses serves four divisors, each multiplied from its lane, so that no
// broadcast is needed.
constexpr std::size_t InversesPerLoad = 4;

inline Vec LoadInverses(const std::uint32_t* at) noexcept {
    return vld1q_u32(at);
}

template <std::size_t Place> inline Vec LowerBy(Vec smallest, Vec rotated, Vec inverses) noexcept {
    return vminq_u32(smallest, vmulq_laneq_u32(rotated, inverses, Place));
}

inline Vec Broadcast(std::uint32_t value) noexcept {
    return vdupq_n_u32(value);
}

using neon::Load;

inline void Store(void* target, Vec value) noexcept {
    vst1q_u32(static_cast<std::uint32_t*>(target), value);
}

using Rotation = int;

inline Rotation RotationBy(int shift) noexcept {
    return shift;
}

inline Vec Rotate(Vec n, Rotation shift) noexcept {
    return neon::RotateRight(n, shift);
}

using neon::LaneBits;

inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return LaneBits(vcleq_u32(a, b));
}

inline unsigned AboveBits(Vec a, Vec b) noexcept {
    return LaneBits(vcgtq_s32(vreinterpretq_s32_u32(a), vreinterpretq_s32_u32(b)));
}

// For each set of lanes: the bytes of the set lanes in increasing order, then those of lane 0,
// as a byte table lookup.
constexpr std::array<std::array<std::uint8_t, 16>, 16> PackedOrder = [] {
    std::array<std::array<std::uint8_t, 16>, 16> orders{};
    for (std::size_t bits = 0; bits < orders.size(); ++bits) {
        std::size_t next = 0;
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            if (((bits >> lane) & 1U) != 0) {
                for (std::size_t byte = 0; byte < 4; ++byte) {
                    orders[bits][4 * next + byte] = static_cast<std::uint8_t>(4 * lane + byte);
                }
                ++next;
            }
        }
        for (; next < Lanes; ++next) {
            for (std::size_t byte = 0; byte < 4; ++byte) {
                orders[bits][4 * next + byte] = static_cast<std::uint8_t>(byte);
            }
        }
    }
    return orders;
}();

inline std::int32_t StorePacked(void* target, Vec values, unsigned bits) noexcept {
    const uint8x16_t order = vld1q_u8(PackedOrder[bits].data());
    Store(target, vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(values), order)));
    return std::popcount(bits);
}

inline Vec Consecutive(std::int32_t first, std::int32_t last) noexcept {
    const uint32x4_t steps = {0, 1, 2, 3};
    return vminq_u32(vaddq_u32(vdupq_n_u32(static_cast<std::uint32_t>(first)), steps),
                     vdupq_n_u32(static_cast<std::uint32_t>(last)));
}

// All ones in each lane whose bound (the nearest integer to the root) is m or more: those with
// n > m * (m - 1), from where the root reaches m - 1/2. Cheaper than the bound itself.
inline Vec BoundReaches(Vec n, std::uint32_t m) noexcept {
    return vcgtq_u32(n, vdupq_n_u32(m * (m - 1)));
}

// All ones in each lane where the odd m divides n and m <= bound. Any 32-bit n is a multiple of
// m exactly when n * m^-1 <= floor((2^32 - 1) / m).
inline Vec SmallOddDivides(Vec n, std::uint32_t m) noexcept {
    const uint32x4_t product = vmulq_n_u32(n, InverseOfOdd(m));
    return vandq_u32(vcleq_u32(product, vdupq_n_u32(0xffffffffU / m)), BoundReaches(n, m));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already. A lane is even
// where the test of its lowest bit fails.
inline unsigned SmallDivisorBits(Vec n) noexcept {
    const uint32x4_t byTwo = vbicq_u32(BoundReaches(n, 2), vtstq_u32(n, vdupq_n_u32(1)));
    return LaneBits(vorrq_u32(vorrq_u32(byTwo, SmallOddDivides(n, 3)),
                              vorrq_u32(SmallOddDivides(n, 5), SmallOddDivides(n, 7))));
}

inline void StoreVerdicts(std::uint8_t* at, unsigned passed) noexcept {
    StoreLaneBytes<std::uint32_t>(at, passed);
}

// The double root truncates to the integer root s, and the nearest integer is s + 1 exactly
// when n > s^2 + s.
inline Vec Bounds(Vec n) noexcept {
    const uint64x2_t low = vcvtq_u64_f64(vsqrtq_f64(vcvtq_f64_u64(vmovl_u32(vget_low_u32(n)))));
    const uint64x2_t high = vcvtq_u64_f64(vsqrtq_f64(vcvtq_f64_u64(vmovl_high_u32(n))));
    const uint32x4_t s = vcombine_u32(vmovn_u64(low), vmovn_u64(high));
    const uint32x4_t edge = vmlaq_u32(s, s, s);
    // All ones, minus one, where the root is nearer to s + 1.
    return vsubq_u32(s, vcgtq_u32(n, edge));
}

} // namespace

} // namespace prime

#include "prime/ChunkScanInBatches.h"

#endif
