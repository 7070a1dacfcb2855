// The primality test of one number: trial division by every d from 2 to the rounded square root.
// It is the portable kernel's per-number form: the tool asks a chunk at a time (ScanChunk), never
// one number at a time, so a faster per-number form would serve no run.
#pragma once

#include <cstdint>

namespace prime {

// True when no d from 2 up to the integer nearest to sqrt(n) divides n, so 0, 1 and the primes
// are accepted. Raises rtl::EInvalidOp "Invalid floating point operation" for a negative n,
// before any division. Keeps no state between calls.
[[nodiscard]] bool IsPrime(std::int32_t n);

} // namespace prime
