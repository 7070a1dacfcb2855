// The plain division loop, kept as the reference the faster forms are checked and timed
// against. Not part of the product.
#pragma once

#include <cstdint>

namespace prime {

// The first d from 2 to the integer nearest to sqrt(n) that leaves remainder 0 in n % d, or 0
// when there is none. Raises rtl::EInvalidOp "Invalid floating point operation" for a negative
// n, before any division.
[[nodiscard]] std::int32_t FirstDivisorPlain(std::int32_t n);

} // namespace prime
