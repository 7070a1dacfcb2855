// Each kernel's chunk form against the sieve: every verdict of a chunk, at its edges and at the
// edges of a batch, for every size of a window's last batch, and where a batch's divisors reach
// above a number's own bound.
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

// Chunks from first of 1 to 5 * batch numbers (at most a chunk): the candidates that reach each
// window then grow one by one, so that the window's last batch takes every size, in every
// number of registers, after none, one and more full batches.
std::vector<Chunk> GrowingChunks(std::int32_t first, std::int32_t batch) {
    std::vector<Chunk> chunks;
    for (std::int32_t count = 1; count <= std::min(5 * batch, ChunkSize); ++count) {
        chunks.push_back({first, count});
    }
    return chunks;
}

// Chunks around p * q for twin primes p < q in one window: the bound of p * q lies between
// them, so a batch that holds p * q and a number of bound q or more (from q * (q - 1) + 1 on)
// tries q on p * q, above its bound, and finds a divisor there; then only the in-order search
// tells that p, within the bound, divides it too. The chunks start at several offsets, so that
// the batches fall differently.
std::vector<Chunk> AboveBoundChunks() {
    std::vector<Chunk> chunks;
    const std::vector<std::int32_t> factors = sieve::SmallestFactors(0, 2048);
    for (std::int32_t p = FirstWindowDivisor; p + 2 < 2048; ++p) {
        const std::int32_t q = p + 2;
        if (factors[static_cast<std::size_t>(p)] != 0 ||
            factors[static_cast<std::size_t>(q)] != 0 || WindowFrom(p).last < q) {
            continue;
        }
        const std::int32_t reach = q * (q - 1) + 1 - p * q;
        for (const std::int32_t before : {1, 17, 50, 111}) {
            chunks.push_back({p * q - before, std::min(ChunkSize, reach + before + 64)});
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

    // Every verdict of each chunk against the sieve.
    void ExpectSieveVerdicts(const std::vector<Chunk>& chunks) {
        for (const Chunk& chunk : chunks) {
            SCOPED_TRACE(std::to_string(chunk.first) + " + " + std::to_string(chunk.count));
            const std::vector<std::int32_t> factors =
                sieve::SmallestFactors(chunk.first, chunk.count);
            const std::span<const std::uint8_t> verdicts =
                GetParam().scanChunk(chunk.first, chunk.count, *buffers_);
            ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(chunk.count));
            for (std::size_t i = 0; i < verdicts.size(); ++i) {
                EXPECT_EQ(verdicts[i] == 1, factors[i] == 0)
                    << "n = " << chunk.first + static_cast<std::int32_t>(i);
            }
        }
    }

    [[nodiscard]] std::int32_t Batch() const { return std::max(GetParam().batchLanes, 8); }

    std::unique_ptr<ChunkBuffers> buffers_ = std::make_unique<ChunkBuffers>();
};

TEST_P(ChunkScanForm, VerdictsMatchSieve) {
    ExpectSieveVerdicts(EdgeChunks(Batch()));
}

// At a million the candidates run through windows up to 1023; at the top, through all of them.
TEST_P(ChunkScanForm, EveryLastBatchMatchesSieve) {
    ExpectSieveVerdicts(GrowingChunks(1000000, Batch()));
    ExpectSieveVerdicts(GrowingChunks(Largest - ChunkSize + 1, Batch()));
}

TEST_P(ChunkScanForm, DivisorsAboveTheBoundMatchSieve) {
    ExpectSieveVerdicts(AboveBoundChunks());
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
