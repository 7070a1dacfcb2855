// The primality test of the scan: trial division by every d from 2 to the rounded square root.
#pragma once

#include <cstdint>

namespace prime {

// True when no d from 2 up to the integer nearest to sqrt(n) divides n, so 0, 1 and the primes
// are accepted. Raises rtl::EInvalidOp "Invalid floating point operation" for a negative n,
// before any division. Keeps no state between calls.
[[nodiscard]] bool IsPrime(std::int32_t n);

} // namespace prime
