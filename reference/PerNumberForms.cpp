/*
 * Builds at compile time the list of per-number forms this target has, each paired with its run
 * check.
 */
#include "reference/PerNumberForms.h"

#include "prime/CpuFeatures.h"

#include <array>

namespace prime {

namespace {

// Gives the portable entry a check to call like the others, so callers need no null test.
bool Everywhere() noexcept {
    return true;
}

constexpr std::array PerNumberList = {
#if PRIME_HAS_AVX512_KERNEL
    PerNumberForm{"avx512", FirstDivisorAvx512, HasAvx512},
#endif
#if PRIME_HAS_AVX2_KERNEL
    PerNumberForm{"avx2", FirstDivisorAvx2, HasAvx2},
#endif
#if PRIME_HAS_NEON_KERNEL
    PerNumberForm{"neon", FirstDivisorNeon, HasNeon},
#endif
    PerNumberForm{"portable", FirstDivisorPortable, Everywhere},
};

} // namespace

std::span<const PerNumberForm> PerNumberForms() noexcept {
    return PerNumberList;
}

} // namespace prime
