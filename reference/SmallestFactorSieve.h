// The independent answer of the tests and the verification: a segmented sieve of Eratosthenes
// over windows of 0..2^31-1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sieve {

// Smallest prime factors window by window, from the primes up to the root of 2^31.
class SmallestFactorSieve {
public:
    SmallestFactorSieve();

    // Sets factors[i] to the smallest prime factor of first + i, or to 0 when first + i is 0, 1
    // or a prime. Needs 0 <= first and first + factors.size() <= 2^31.
    void Fill(std::int64_t first, std::span<std::uint16_t> factors) const;

    // The sieving primes, ascending: every prime up to 46341.
    [[nodiscard]] const std::vector<std::uint16_t>& Primes() const noexcept { return primes_; }

private:
    std::vector<std::uint16_t> primes_;
};

// The smallest prime factor of each number of first .. first + count - 1, or 0 for 0, 1 and the
// primes, from one sieve built on first use. Needs 0 <= first and first + count <= 2^31.
[[nodiscard]] std::vector<std::int32_t> SmallestFactors(std::int64_t first, std::int64_t count);

} // namespace sieve
