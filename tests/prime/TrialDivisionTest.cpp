// The per-number forms of the trial division against the plain loop and the sieve, the rounded
// square root they share, and the divisor table behind them.
#include "prime/DivisorTable.h"
#include "prime/IsPrime.h"
#include "prime/TrialBound.h"
#include "reference/PerNumberForms.h"
#include "reference/PlainTrialDivision.h"
#include "reference/SmallestFactorSieve.h"
#include "rtl/Exceptions.h"

#include "KernelCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace prime {
namespace {

// One form of the primality test: the per-number form of each kernel, the plain loop they are
// checked against, and the product's IsPrime, which tells only the verdict (-1 for rejected).
struct Version {
    std::string name;
    std::int32_t (*firstDivisor)(std::int32_t);
    bool verdictOnly;
    bool (*runsHere)() noexcept;
};

void PrintTo(const Version& version, std::ostream* out) {
    *out << version.name;
}

bool Everywhere() noexcept {
    return true;
}

std::vector<Version> AllVersions() {
    std::vector<Version> versions = {
        {"IsPrime", [](std::int32_t n) { return IsPrime(n) ? 0 : -1; }, true, Everywhere},
        {"PlainLoop", FirstDivisorPlain, false, Everywhere},
    };
    for (const PerNumberForm& form : PerNumberForms()) {
        versions.push_back({std::string(form.name), form.firstDivisor, false, form.runsHere});
    }
    return versions;
}

class TrialDivisionVersion : public testing::TestWithParam<Version> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere()) {
            GTEST_SKIP() << GetParam().name << " cannot run on this CPU";
        }
    }

    // Checks the verdict and, where the version tells it, the first divisor (0: accepted).
    static void ExpectFirstDivisor(std::int32_t n, std::int32_t divisor) {
        const Version& version = GetParam();
        const std::int32_t answer = version.firstDivisor(n);
        if (version.verdictOnly) {
            EXPECT_EQ(answer == 0, divisor == 0) << "n = " << n;
        } else {
            EXPECT_EQ(answer, divisor) << "n = " << n;
        }
    }
};

TEST_P(TrialDivisionVersion, EdgeCases) {
    struct Case {
        std::int32_t n;
        std::int32_t firstDivisor;
    };
    const Case cases[] = {
        {0, 0},              // bound 0: accepted without a division
        {1, 0},              // bound 1
        {2, 0},              // bound 1
        {3, 0},              // bound 2, 3 % 2 != 0
        {4, 2},              // bound 2 divides
        {7, 0},              // bound 3, the rounded root: 2 and 3 tried
        {9, 3},              // bound 3 divides
        {25, 5},             // bound 5 divides, after 2, 3 and 4
        {49, 7},             // bound 7 divides
        {2147117569, 46337}, // 46337 squared: the bound itself divides
        {2147483646, 2},     // the largest bound, ended by the first divisor
        {Largest, 0},        // the largest bound, all 46340 divisors tried
    };
    for (const Case& c : cases) {
        ExpectFirstDivisor(c.n, c.firstDivisor);
    }
}

TEST_P(TrialDivisionVersion, NegativeRaisesInvalidOp) {
    for (const std::int32_t n : {-1, -2, -4, -46341, -2147483647, Smallest}) {
        try {
            static_cast<void>(GetParam().firstDivisor(n));
            ADD_FAILURE() << "no error for n = " << n;
        } catch (const rtl::EInvalidOp& error) {
            EXPECT_EQ(error.Message(), "Invalid floating point operation");
        }
    }
}

// Small numbers meet every lane position early; numbers just below 2^31 need the full bound.
TEST_P(TrialDivisionVersion, MatchesSieve) {
    struct Window {
        std::int32_t first;
        std::int32_t count;
    };
    for (const Window window : {Window{0, 1 << 16}, Window{Largest - 8191, 8192}}) {
        const std::vector<std::int32_t> factors =
            sieve::SmallestFactors(window.first, window.count);
        for (std::int32_t i = 0; i < window.count; ++i) {
            ExpectFirstDivisor(window.first + i, factors[static_cast<std::size_t>(i)]);
        }
    }
}

// The square of a prime p is divided first by p, the bound itself: the bound is inclusive. The
// primes at both ends of the bound's range put p in every lane position of both loops.
TEST_P(TrialDivisionVersion, PrimeSquareDividedAtBound) {
    const std::vector<std::int32_t> factors = sieve::SmallestFactors(0, LargestBound + 1);
    for (std::int32_t p = 2; p * std::int64_t{p} <= Largest; ++p) {
        if (factors[static_cast<std::size_t>(p)] == 0 && (p < 2048 || p > 46000)) {
            ExpectFirstDivisor(p * p, p);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllForms, TrialDivisionVersion, testing::ValuesIn(AllVersions()),
                         [](const testing::TestParamInfo<Version>& instance) {
                             return instance.param.name;
                         });

// The bound changes from s to s + 1 between s^2 + s and s^2 + s + 1; checking both sides of every
// step covers every n.
TEST(TrialBound, NearestIntegerToRoot) {
    for (std::int64_t s = 0; s <= LargestBound - 1; ++s) {
        EXPECT_EQ(TrialBound(static_cast<std::int32_t>(s * s)), s);
        EXPECT_EQ(TrialBound(static_cast<std::int32_t>(s * s + s)), s);
        EXPECT_EQ(TrialBound(static_cast<std::int32_t>(s * s + s + 1)), s + 1);
    }
    EXPECT_EQ(TrialBound(Largest), LargestBound);
}

// Every divisor at both ends of the limits that serve it, and with its window's limit, against
// the remainder on multiples and their neighbours across the whole 31-bit range.
TEST(DivisorTable, AgreesWithRemainder) {
    const DivisorTable& table = Divisors();
    const auto expectAgreement = [&table](std::int32_t d, std::uint32_t limit) {
        const auto divisor = static_cast<std::uint32_t>(d);
        const std::uint32_t top = static_cast<std::uint32_t>(Largest) / divisor * divisor;
        for (const std::uint32_t n : {0U, 1U, divisor - 1, divisor, divisor + 1, 2 * divisor,
                                      top - divisor, top - 1, top, top + 1}) {
            if (n <= static_cast<std::uint32_t>(Largest)) {
                EXPECT_EQ(Divides(table, d, n, limit), n % divisor == 0)
                    << n << " by " << d << " with limit " << limit;
            }
        }
    };
    for (std::int32_t d = FirstTrialDivisor; d <= LargestBound; ++d) {
        expectAgreement(d, 0x7fffffffU / static_cast<std::uint32_t>(d));
        expectAgreement(d, 0xffffffffU / static_cast<std::uint32_t>(d));
    }
    for (const DivisorWindow& window : Windows) {
        for (std::int32_t d = window.first; d <= std::min(window.last, LargestBound); ++d) {
            expectAgreement(d, window.limit);
        }
    }
}

} // namespace
} // namespace prime
