// The verdicts of IsPrime for a chunk of consecutive numbers at once, the form the range scan
// uses: with AVX2 a batch of numbers is tried against one divisor at a time.
#pragma once

#include "prime/TrialDivision.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace prime {

// The most numbers one chunk holds.
inline constexpr std::int32_t ChunkSize = 4096;

// Numbers tried together against one divisor by the AVX2 chunk scan.
inline constexpr std::int32_t BatchLanes = 32;

// The verdicts of the last chunk and the working lists behind them: a fixed size, whatever the
// range.
struct ChunkBuffers {
    std::array<std::uint8_t, ChunkSize> accepted;
    // The numbers still undecided and their bounds, in increasing order, with room to fill up
    // the last batch.
    alignas(32) std::array<std::uint32_t, ChunkSize + BatchLanes> candidates;
    alignas(32) std::array<std::int32_t, ChunkSize + BatchLanes> bounds;
};

// Sets buffers.accepted[i] to 1 when IsPrime(first + i) is true and to 0 otherwise, for every i
// below count, and returns those verdicts. Each verdict is that of the in-order trial division
// from 2 to the number's own bound. Needs 1 <= count <= ChunkSize and
// first + count - 1 <= 2147483647. Raises rtl::EInvalidOp "Invalid floating point operation" for
// a negative first, before any verdict. Uses the AVX2 form where UsesAvx2() is true.
std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers);

// The forms behind ScanChunk, with its contract: number by number with FirstDivisorPortable,
// and (only where HasAvx2() is true) in batches.
std::span<const std::uint8_t> ScanChunkPortable(std::int32_t first, std::int32_t count,
                                                ChunkBuffers& buffers);
#if PRIME_HAS_AVX2_KERNEL
std::span<const std::uint8_t> ScanChunkAvx2(std::int32_t first, std::int32_t count,
                                            ChunkBuffers& buffers);
#endif

} // namespace prime
