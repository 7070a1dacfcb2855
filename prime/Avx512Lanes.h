// What both AVX-512 forms share. Only for the files of the AVX-512 kernel, whose functions run
// only where HasAvx512() is true.
#pragma once

#include "prime/KernelForms.h"

#if PRIME_HAS_AVX512_KERNEL

// GCC 12 warns of the deliberately undefined registers inside its own AVX-512 header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstdint>

namespace prime::avx512 {

// 32-bit lanes in one register.
inline constexpr std::int32_t Lanes = 16;

// One bit for each of the first count lanes (count may be negative or past Lanes).
[[nodiscard]] constexpr __mmask16 LanesBelow(std::int64_t count) noexcept {
    return static_cast<__mmask16>(count >= Lanes ? 0xffffU
                                  : count <= 0   ? 0U
                                                 : (1U << static_cast<unsigned>(count)) - 1);
}

} // namespace prime::avx512

#endif
