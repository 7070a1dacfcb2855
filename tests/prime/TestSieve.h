// An independent answer for the tests: a windowed sieve of Eratosthenes.
#pragma once

#include <cstdint>
#include <vector>

namespace prime::test {

// The smallest prime factor of each number of first .. first + count - 1, or 0 for 0, 1 and the
// primes. Needs 0 <= first and first + count <= 2^31.
[[nodiscard]] std::vector<std::int32_t> SmallestFactors(std::int64_t first, std::int64_t count);

} // namespace prime::test
