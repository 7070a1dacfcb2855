#include "prime/ChunkScan.h"
#include "prime/DivisorTable.h"
#include "prime/TrialDivision.h"
#include "rtl/Exceptions.h"

#include "tools/SmallestFactorSieve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace prime {
namespace {

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

struct Form {
    std::string name;
    std::span<const std::uint8_t> (*scan)(std::int32_t, std::int32_t, ChunkBuffers&);
    bool (*runsHere)();
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.name;
}

std::vector<Form> AllForms() {
    std::vector<Form> forms = {{"Dispatched", ScanChunk, [] { return true; }},
                               {"Portable", ScanChunkPortable, [] { return true; }}};
#if PRIME_HAS_AVX2_KERNEL
    forms.push_back({"Avx2", ScanChunkAvx2, [] { return HasAvx2(); }});
#endif
    return forms;
}

struct Chunk {
    std::int32_t first;
    std::int32_t count;
};

// Chunks where a batch scan would go wrong first: at both ends of the 31-bit range, of one
// number, around the vector and batch widths, and around the numbers whose bound is the first
// or last divisor of a window or whose first divisor lies in the window of their bound.
std::vector<Chunk> EdgeChunks() {
    std::vector<Chunk> chunks = {{0, 1},
                                 {1, 1},
                                 {2, 1},
                                 {0, 9},
                                 {1, BatchLanes + 1},
                                 {0, ChunkSize},
                                 {1, ChunkSize},
                                 {Largest, 1},
                                 {Largest - 7, 8},
                                 {Largest - BatchLanes, BatchLanes + 1},
                                 {Largest - ChunkSize + 1, ChunkSize},
                                 {2147117569 - 100, 201},   // 46337 squared
                                 {2053 * 2063 - 100, 201}}; // consecutive primes
    for (const DivisorWindow& window : Windows) {
        const std::int64_t first = window.first;
        for (const std::int64_t s : {first - 1, first, std::int64_t{window.last}}) {
            if (s < LargestBound) {
                chunks.push_back({static_cast<std::int32_t>(
                                      std::max<std::int64_t>(0, s * s + s - 2 * BatchLanes)),
                                  4 * BatchLanes});
            }
        }
    }
    return chunks;
}

class ChunkScanForm : public testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere()) {
            GTEST_SKIP() << GetParam().name << " cannot run on this CPU";
        }
    }

    std::unique_ptr<ChunkBuffers> buffers_ = std::make_unique<ChunkBuffers>();
};

TEST_P(ChunkScanForm, VerdictsMatchSieve) {
    for (const Chunk& chunk : EdgeChunks()) {
        SCOPED_TRACE(std::to_string(chunk.first) + " + " + std::to_string(chunk.count));
        const std::vector<std::int32_t> factors = sieve::SmallestFactors(chunk.first, chunk.count);
        const std::span<const std::uint8_t> verdicts =
            GetParam().scan(chunk.first, chunk.count, *buffers_);
        ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(chunk.count));
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_EQ(verdicts[i] == 1, factors[i] == 0)
                << "n = " << chunk.first + static_cast<std::int32_t>(i);
        }
    }
}

// A negative first number fails before any verdict is written.
TEST_P(ChunkScanForm, NegativeFirstRaisesBeforeAnyVerdict) {
    for (const Chunk& chunk :
         {Chunk{-1, 10}, Chunk{Smallest, ChunkSize}, Chunk{-ChunkSize, ChunkSize}}) {
        std::fill(buffers_->accepted.begin(), buffers_->accepted.end(), std::uint8_t{7});
        try {
            static_cast<void>(GetParam().scan(chunk.first, chunk.count, *buffers_));
            ADD_FAILURE() << "no error for " << chunk.first;
        } catch (const rtl::EInvalidOp& error) {
            EXPECT_EQ(error.Message(), "Invalid floating point operation");
        }
        EXPECT_TRUE(std::all_of(buffers_->accepted.begin(), buffers_->accepted.end(),
                                [](std::uint8_t verdict) { return verdict == 7; }));
    }
}

INSTANTIATE_TEST_SUITE_P(AllForms, ChunkScanForm, testing::ValuesIn(AllForms()),
                         [](const testing::TestParamInfo<Form>& instance) {
                             return instance.param.name;
                         });

} // namespace
} // namespace prime
