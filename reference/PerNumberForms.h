// The per-number form of every kernel: the first divisor of one number, found the way the
// kernel's instruction set finds it, checked and timed by the tests, the benchmarks and the
// verification beside the plain loop. Never the product, which asks per number only through
// IsPrime, the portable form.
#pragma once

#include "prime/KernelForms.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace prime {

// The first d from 2 to TrialBound(n) that divides n, or 0 when there is none (n is accepted).
// Raises as TrialBound does, before any divisibility test.
using FirstDivisorFn = std::int32_t (*)(std::int32_t n);

struct PerNumberForm {
    // Its kernel's name in prime/Kernels.h.
    std::string_view name;
    FirstDivisorFn firstDivisor;
    // True when this processor and system can run the form; it may be called only then.
    bool (*runsHere)() noexcept;
};

// The per-number form of every kernel built, in the order of the kernels' list (fastest first);
// the last one is the portable form, which runs everywhere.
[[nodiscard]] std::span<const PerNumberForm> PerNumberForms() noexcept;

// The vector forms themselves, for the list and the files that define them.

#if PRIME_HAS_AVX2_KERNEL
// Eight divisors at a time. Only where HasAvx2() is true.
[[nodiscard]] std::int32_t FirstDivisorAvx2(std::int32_t n);
#endif

#if PRIME_HAS_AVX512_KERNEL
// Sixteen divisors at a time. Only where HasAvx512() is true.
[[nodiscard]] std::int32_t FirstDivisorAvx512(std::int32_t n);
#endif

#if PRIME_HAS_NEON_KERNEL
// Four divisors at a time. Runs on every arm64 processor.
[[nodiscard]] std::int32_t FirstDivisorNeon(std::int32_t n);
#endif

} // namespace prime
