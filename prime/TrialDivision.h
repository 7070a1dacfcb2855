// The trial division behind IsPrime, in each of its forms, for the dispatcher, the tests, the
// benchmarks and the verification tool.
//
// Every form tries each d from 2 up to the rounded square root of n, in increasing order, and
// reports the first d that divides n, exactly as a division loop would; none keeps anything
// from one number to the next.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define PRIME_HAS_AVX2_KERNEL 1
#else
#define PRIME_HAS_AVX2_KERNEL 0
#endif

namespace prime {

// The bound of the trial division of n: the integer nearest to sqrt(n), 0 to 46341. Raises
// rtl::EInvalidOp "Invalid floating point operation" for a negative n.
[[nodiscard]] std::int32_t TrialBound(std::int32_t n);

// The first d from 2 to TrialBound(n) that divides n, or 0 when there is none (n is accepted).
// Raises as TrialBound does, before any divisibility test. Scalar multiply-and-compare, a window
// of divisors between two branches.
[[nodiscard]] std::int32_t FirstDivisorPortable(std::int32_t n);

#if PRIME_HAS_AVX2_KERNEL
// As FirstDivisorPortable, eight divisors at a time. Only for a CPU where HasAvx2() is true.
[[nodiscard]] std::int32_t FirstDivisorAvx2(std::int32_t n);
#endif

// True when FirstDivisorAvx2 is built and this CPU and system can run it. Checked once.
[[nodiscard]] bool HasAvx2() noexcept;

// Whether IsPrime and the range scan take their AVX2 forms: where HasAvx2() is true, unless
// turned off. Tests turn it off to run the product's path as a machine without AVX2 does.
[[nodiscard]] bool UsesAvx2() noexcept;
void UseAvx2WhereAvailable(bool use) noexcept;

} // namespace prime
