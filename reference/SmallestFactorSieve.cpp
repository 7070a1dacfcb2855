#include "reference/SmallestFactorSieve.h"

#include <algorithm>

namespace sieve {

namespace {

// Every prime whose square can lie below 2^31.
constexpr std::int64_t LargestSievingPrime = 46341;

} // namespace

SmallestFactorSieve::SmallestFactorSieve() {
    std::vector<bool> composite(LargestSievingPrime + 1);
    for (std::int64_t p = 2; p <= LargestSievingPrime; ++p) {
        if (composite[static_cast<std::size_t>(p)]) {
            continue;
        }
        primes_.push_back(static_cast<std::uint16_t>(p));
        for (std::int64_t m = p * p; m <= LargestSievingPrime; m += p) {
            composite[static_cast<std::size_t>(m)] = true;
        }
    }
}

void SmallestFactorSieve::Fill(std::int64_t first, std::span<std::uint16_t> factors) const {
    std::fill(factors.begin(), factors.end(), std::uint16_t{0});
    const std::int64_t end = first + static_cast<std::int64_t>(factors.size());
    // Primes in increasing order, each starting at its square, so the first mark is the
    // smallest factor and a prime is never marked.
    for (const std::uint16_t prime : primes_) {
        const std::int64_t p = prime;
        if (p * p >= end) {
            break;
        }
        for (std::int64_t m = std::max(p * p, (first + p - 1) / p * p); m < end; m += p) {
            std::uint16_t& factor = factors[static_cast<std::size_t>(m - first)];
            if (factor == 0) {
                factor = prime;
            }
        }
    }
}

std::vector<std::int32_t> SmallestFactors(std::int64_t first, std::int64_t count) {
    static const SmallestFactorSieve sieve;
    std::vector<std::uint16_t> factors(static_cast<std::size_t>(count));
    sieve.Fill(first, factors);
    return {factors.begin(), factors.end()};
}

} // namespace sieve
