// The NEON kernel's per-number form: four divisors of one number at a time. Its lane
// operations, joined by the window walk in reference/TrialDivisionInWindows.h.
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/NeonLanes.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_NEON_KERNEL

#include <arm_neon.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace prime {

namespace {

// NEON is part of the architecture: no attribute is needed.
#define PRIME_FORM_TARGET
#define PRIME_FORM_FIRST_DIVISOR FirstDivisorNeon

using Vec = uint32x4_t;
using neon::Lanes;

inline Vec Broadcast(std::uint32_t value) noexcept {
    return vdupq_n_u32(value);
}

inline Vec Min(Vec a, Vec b) noexcept {
    return vminq_u32(a, b);
}

inline Vec Products(const DivisorTable& table, std::size_t j, Vec rotated) noexcept {
    return vmulq_u32(rotated, neon::Load(&table.oddInverse[j]));
}

// All ones in lanes count to 3.
inline Vec LanesFrom(std::size_t count) noexcept {
    const Vec lane = {0, 1, 2, 3};
    return vcgeq_u32(lane, vdupq_n_u32(static_cast<std::uint32_t>(count < Lanes ? count : Lanes)));
}

// A whole register is read: the table reads ahead of its last entry.
inline Vec ProductsBefore(const DivisorTable& table, std::size_t j, std::size_t end,
                          Vec rotated) noexcept {
    return vorrq_u32(Products(table, j, rotated), LanesFrom(end - j));
}

inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return neon::LaneBits(vcleq_u32(a, b));
}

} // namespace

} // namespace prime

#include "reference/TrialDivisionInWindows.h"

#endif
