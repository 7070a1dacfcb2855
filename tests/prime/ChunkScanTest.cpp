// Each kernel's chunk form against the sieve: every verdict of a chunk, at its edges and at the
// edges of a batch.
#include "prime/ChunkScan.h"
#include "prime/DivisorTable.h"
#include "prime/Kernels.h"
#include "rtl/Exceptions.h"

#include "KernelCases.h"
#include "reference/SmallestFactorSieve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prime {
namespace {

// The chunk form of each kernel, and the dispatched ScanChunk with the batch of the kernel it
// takes.
std::vector<Kernel> AllForms() {
    Kernel dispatched = FastestKernelHere();
    dispatched.name = "dispatched";
    dispatched.scanChunk = ScanChunk;
    // Appended one by one: GCC 12 for arm64 takes an insert of the range for a write out of bounds.
    std::vector<Kernel> forms = {dispatched};
    for (const Kernel& kernel : Kernels()) {
        forms.push_back(kernel);
    }
    return forms;
}

struct Chunk {
    std::int32_t first;
    std::int32_t count;
};

// Chunks where a batch scan would go wrong first: at both ends of the 31-bit range, of one
// number, around the vector and batch widths, and around the numbers whose bound is the first
// or last divisor of a window or whose first divisor lies in the window of their bound.
std::vector<Chunk> EdgeChunks(std::int32_t batch) {
    std::vector<Chunk> chunks = {{0, 1},
                                 {1, 1},
                                 {2, 1},
                                 {0, 5},
                                 {0, 9},
                                 {0, 17},
                                 {1, batch + 1},
                                 {0, ChunkSize},
                                 {1, ChunkSize},
                                 {Largest, 1},
                                 {Largest - 3, 4},
                                 {Largest - 7, 8},
                                 {Largest - 15, 16},
                                 {Largest - batch, batch + 1},
                                 {Largest - ChunkSize + 1, ChunkSize},
                                 {2147117569 - 100, 201},   // 46337 squared
                                 {2053 * 2063 - 100, 201}}; // consecutive primes
    for (const DivisorWindow& window : Windows) {
        const std::int64_t first = window.first;
        for (const std::int64_t s : {first - 1, first, std::int64_t{window.last}}) {
            if (s < LargestBound) {
                chunks.push_back(
                    {static_cast<std::int32_t>(std::max<std::int64_t>(0, s * s + s - 2 * batch)),
                     4 * batch});
            }
        }
    }
    return chunks;
}

class ChunkScanForm : public testing::TestWithParam<Kernel> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere()) {
            GTEST_SKIP() << GetParam().name << " cannot run on this CPU";
        }
    }

    std::unique_ptr<ChunkBuffers> buffers_ = std::make_unique<ChunkBuffers>();
};

TEST_P(ChunkScanForm, VerdictsMatchSieve) {
    for (const Chunk& chunk : EdgeChunks(std::max(GetParam().batchLanes, 8))) {
        SCOPED_TRACE(std::to_string(chunk.first) + " + " + std::to_string(chunk.count));
        const std::vector<std::int32_t> factors = sieve::SmallestFactors(chunk.first, chunk.count);
        const std::span<const std::uint8_t> verdicts =
            GetParam().scanChunk(chunk.first, chunk.count, *buffers_);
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
        const std::span<std::uint8_t> verdicts = buffers_->Verdicts();
        std::fill(verdicts.begin(), verdicts.end(), std::uint8_t{7});
        try {
            static_cast<void>(GetParam().scanChunk(chunk.first, chunk.count, *buffers_));
            ADD_FAILURE() << "no error for " << chunk.first;
        } catch (const rtl::EInvalidOp& error) {
            EXPECT_EQ(error.Message(), "Invalid floating point operation");
        }
        EXPECT_TRUE(std::all_of(verdicts.begin(), verdicts.end(),
                                [](std::uint8_t verdict) { return verdict == 7; }));
    }
}

INSTANTIATE_TEST_SUITE_P(AllForms, ChunkScanForm, testing::ValuesIn(AllForms()), KernelName);

} // namespace
} // namespace prime
