// The lane operations both NEON forms share. Only for the files of the NEON kernels.
#pragma once

#include "prime/DivisorTable.h"
#include "prime/KernelForms.h"

#if PRIME_HAS_NEON_KERNEL

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace prime::neon {

// 32-bit lanes in one vector.
inline constexpr std::size_t Lanes = 4;
static_assert(Lanes <= DivisorTable::ReadAhead);

[[nodiscard]] inline uint32x4_t Load(const void* source) noexcept {
    return vld1q_u32(static_cast<const std::uint32_t*>(source));
}

// One bit per lane, lane 0 in bit 0, of lanes that are all ones or all zeros.
[[nodiscard]] inline unsigned LaneBits(uint32x4_t lanes) noexcept {
    const uint32x4_t weights = {1, 2, 4, 8};
    return vaddvq_u32(vandq_u32(lanes, weights));
}

// n rotated right by shift (0 to 31) in each lane. A left shift by 32 gives 0, so shift 0
// leaves the number as it is.
[[nodiscard]] inline uint32x4_t RotateRight(uint32x4_t n, int shift) noexcept {
    return vorrq_u32(vshlq_u32(n, vdupq_n_s32(-shift)), vshlq_u32(n, vdupq_n_s32(32 - shift)));
}

} // namespace prime::neon

#endif
