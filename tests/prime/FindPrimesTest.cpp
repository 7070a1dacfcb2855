// The range scan's lines against the sieve: short and long ranges, the ends of the range, a
// negative start, and the product's path with each kernel this machine can run.
#include "prime/FindPrimes.h"
#include "prime/IsPrime.h"
#include "prime/Kernels.h"
#include "rtl/Exceptions.h"
#include "support/ListText.h"

#include "KernelCases.h"
#include "reference/SmallestFactorSieve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prime {
namespace {

// Every line gets its own "\r\n", the last one too, so no lines at all give an empty text; the
// tests compare this whole with what ListText returns.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Undoes Joined. The text must end in "\r\n", because the loop stops once start lands on the
// text's size: "1: 0\r\n2: 1\r\n" has 12 characters, and start goes 0, 6, 12.
std::vector<std::string> Lines(const rtl::TStringList& list) {
    std::vector<std::string> lines;
    const std::string text = ListText(list);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Scans into a fresh list, so numbering never carries over between cases. An exception from
// FindPrimes destroys the list, which is why the negative-start test keeps its own.
std::unique_ptr<rtl::TStringList> Scan(std::int32_t first, std::int32_t last) {
    auto list = std::make_unique<rtl::TStringList>();
    FindPrimes(first, last, *list);
    return list;
}

TEST(FindPrimes, ShortRangesGiveTheirLines) {
    struct Case {
        std::int32_t first;
        std::int32_t last;
        std::vector<std::string> lines;
    };
    // The scan lists 0 and 1 along with the primes. A reversed range gives no lines and no error,
    // even when both ends are negative. The ranges ending at Largest check that the scan stops
    // there, where one more step would overflow.
    const Case cases[] = {
        {0, 10, {"1: 0", "2: 1", "3: 2", "4: 3", "5: 5", "6: 7"}},
        {7, 7, {"1: 7"}},
        {0, 0, {"1: 0"}},
        {4, 4, {}},
        {10, 5, {}},
        {-5, -10, {}},
        {Largest, Smallest, {}},
        {2147483600, Largest, {"1: 2147483629", "2: 2147483647"}},
        {Largest, Largest, {"1: 2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const std::unique_ptr<rtl::TStringList> list = Scan(c.first, c.last);
        EXPECT_EQ(list->Count(), c.lines.size());
        EXPECT_EQ(ListText(*list), Joined(c.lines));
    }
}

TEST(FindPrimes, LongRangesCountFromOne) {
    struct Case {
        std::int32_t first;
        std::int32_t last;
        std::size_t count;
        std::string firstLine;
        std::string lastLine;
    };
    // There are 25 primes up to 100; with 0 and 1 that makes 27 lines. Starting at 1 drops one
    // line, yet the numbering still begins at 1.
    const Case cases[] = {
        {0, 100, 27, "1: 0", "27: 97"},
        {1, 100, 26, "1: 1", "26: 97"},
        {1000, 5000, 501, "1: 1009", "501: 4999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const std::vector<std::string> lines = Lines(*Scan(c.first, c.last));
        // Stops the test on a wrong count, since front and back need at least one line.
        ASSERT_EQ(lines.size(), c.count);
        EXPECT_EQ(lines.front(), c.firstLine);
        EXPECT_EQ(lines.back(), c.lastLine);
    }
}

// A negative first number fails at once, but only after the list has been made.
TEST(FindPrimes, NegativeStartFailsWithEmptyList) {
    for (const auto& [first, last] : {std::pair{-1, 10}, std::pair{Smallest, Largest}}) {
        // Declared outside the try block so that its count can still be checked after the
        // exception.
        rtl::TStringList list;
        try {
            FindPrimes(first, last, list);
            ADD_FAILURE() << "no error for " << first << ".." << last;
        } catch (const rtl::EInvalidOp& error) {
            EXPECT_EQ(error.Message(), "Invalid floating point operation");
        }
        EXPECT_EQ(list.Count(), 0U);
    }
}

// The product's own path with each kernel this machine can run, as a machine that has no faster
// one takes it.
class OnEachPath : public testing::TestWithParam<Kernel> {
protected:
    void SetUp() override {
        // A skip returns before UseKernel, so a kernel this CPU cannot run is never selected, and
        // the test body does not run.
        if (!GetParam().runsHere()) {
            GTEST_SKIP() << GetParam().name << " cannot run on this CPU";
        }
        UseKernel(GetParam());
    }
    // The selected kernel outlives the test, so the fastest one is put back for whatever runs
    // next. This also happens after a skip.
    void TearDown() override { UseKernel(FastestKernelHere()); }
};

INSTANTIATE_TEST_SUITE_P(Dispatch, OnEachPath, testing::ValuesIn(Kernels()), KernelName);

TEST_P(OnEachPath, IsPrimeMatchesSieve) {
    for (const auto& [first, count] : {std::pair{0, 50000}, std::pair{Largest - 5000, 5001}}) {
        const std::vector<std::int32_t> factors = sieve::SmallestFactors(first, count);
        for (std::int32_t i = 0; i < count; ++i) {
            // A factor of 0 means the sieve found no divisor. The first mismatch ends the test
            // instead of reporting thousands.
            ASSERT_EQ(IsPrime(first + i), factors[static_cast<std::size_t>(i)] == 0)
                << "n = " << first + i;
        }
    }
}

// Every line of a scan against the sieve's answer, at the bottom of the range and at its top.
TEST_P(OnEachPath, LinesMatchSieve) {
    for (const auto& [first, last] : {std::pair{0, 200000}, std::pair{Largest - 20000, Largest}}) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        const std::vector<std::int32_t> factors =
            sieve::SmallestFactors(first, std::int64_t{last} - first + 1);
        std::vector<std::string> expected;
        // Counts offsets rather than numbers: with last at Largest, a 32-bit number could never
        // pass it to end the loop.
        for (std::int32_t i = 0; i <= last - first; ++i) {
            if (factors[static_cast<std::size_t>(i)] == 0) {
                // The line number is the count of lines so far plus one, so skipped composites
                // leave no gaps.
                expected.push_back(std::to_string(expected.size() + 1) + ": " +
                                   std::to_string(first + i));
            }
        }
        EXPECT_EQ(ListText(*Scan(first, last)), Joined(expected));
    }
}

} // namespace
} // namespace prime
