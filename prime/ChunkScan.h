// The verdicts of IsPrime for a chunk of consecutive numbers at once, the form the range scan
// uses: with AVX2 or AVX-512 a batch of numbers is tried against one divisor at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace prime {

// The most numbers one chunk holds.
inline constexpr std::int32_t ChunkSize = 4096;

// The most numbers any batch kernel tries against one divisor at once.
inline constexpr std::int32_t WidestBatch = 64;

// The numbers of a chunk still undecided and their bounds, in increasing order, with room for
// the full-width loads and stores of the last batch.
struct BatchLists {
    alignas(64) std::array<std::uint32_t, ChunkSize + WidestBatch> candidates;
    alignas(64) std::array<std::int32_t, ChunkSize + WidestBatch> bounds;
};

// The verdicts of the last chunk and the working lists behind them: a fixed size, whatever the
// range, in one piece, so that a scan can place it in memory of its own. One per thread: scans
// that run at the same time each need their own.
class ChunkBuffers {
public:
    ChunkBuffers() = default;
    ChunkBuffers(const ChunkBuffers&) = delete;
    ChunkBuffers& operator=(const ChunkBuffers&) = delete;

    // One verdict a number: 1 accepted, 0 rejected.
    [[nodiscard]] std::span<std::uint8_t, ChunkSize> Verdicts() noexcept { return verdicts_; }
    // The batch kernels' lists of undecided numbers.
    [[nodiscard]] BatchLists& Lists() noexcept { return lists_; }

private:
    std::array<std::uint8_t, ChunkSize> verdicts_{};
    BatchLists lists_{};
};

// Sets buffers.Verdicts()[i] to 1 when IsPrime(first + i) is true and to 0 otherwise, for every
// i below count, and returns those verdicts. Each verdict is that of the in-order trial division
// from 2 to the number's own bound. Needs 1 <= count <= ChunkSize and
// first + count - 1 <= 2147483647. Raises rtl::EInvalidOp "Invalid floating point operation" for
// a negative first, before any verdict. Uses the chosen kernel of prime/Kernels.h; reentrant.
std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers);

} // namespace prime
