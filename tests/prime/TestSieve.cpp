/*
 * Sieves one window of numbers with the primes up to the root of its end, so a window near 2^31
 * needs no table reaching down to 0.
 */
#include "TestSieve.h"

#include <algorithm>
#include <cmath>

namespace prime::test {

namespace {

std::vector<std::int64_t> PrimesUpTo(std::int64_t limit) {
    std::vector<bool> composite(static_cast<std::size_t>(limit + 1));
    std::vector<std::int64_t> primes;
    for (std::int64_t p = 2; p <= limit; ++p) {
        if (composite[static_cast<std::size_t>(p)]) {
            continue;
        }
        primes.push_back(p);
        // Smaller multiples of p have a smaller prime factor and are marked already.
        for (std::int64_t m = p * p; m <= limit; m += p) {
            composite[static_cast<std::size_t>(m)] = true;
        }
    }
    return primes;
}

} // namespace

std::vector<std::int32_t> SmallestFactors(std::int64_t first, std::int64_t count) {
    std::vector<std::int32_t> factors(static_cast<std::size_t>(count));
    const std::int64_t end = first + count;
    const auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(end))) + 1;
    for (const std::int64_t p : PrimesUpTo(root)) {
        // Starting no lower than p * p leaves primes at 0. For first = 10 and p = 3 the start is
        // max(9, 12) = 12.
        for (std::int64_t m = std::max(p * p, (first + p - 1) / p * p); m < end; m += p) {
            std::int32_t& factor = factors[static_cast<std::size_t>(m - first)];
            // Primes come in ascending order, so the first one written is the smallest.
            if (factor == 0) {
                factor = static_cast<std::int32_t>(p);
            }
        }
    }
    return factors;
}

} // namespace prime::test
