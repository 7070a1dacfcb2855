// What a scanning thread works in: a chunk's verdicts and the batch kernels' lists of undecided
// numbers, with the sizes that bound them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace prime {

// The most numbers one chunk holds.
inline constexpr std::int32_t ChunkSize = 4096;

// The most numbers any batch kernel tries against one divisor at once.
inline constexpr std::int32_t WidestBatch = 128;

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

} // namespace prime
