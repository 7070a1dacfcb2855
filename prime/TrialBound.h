// The bound every form of the trial division behind IsPrime shares.
//
// Every form tries each d from 2 up to the rounded square root of n, in increasing order, and
// reports the first d that divides n, exactly as a division loop would; none keeps anything
// from one number to the next. The forms are listed in prime/Kernels.h, and the per-number ones
// that the tests and the benchmarks check in reference/PerNumberForms.h.
#pragma once

#include <cstdint>

namespace prime {

// The bound of the trial division of n: the integer nearest to sqrt(n), 0 to 46341. Raises
// rtl::EInvalidOp "Invalid floating point operation" for a negative n.
[[nodiscard]] std::int32_t TrialBound(std::int32_t n);

} // namespace prime
