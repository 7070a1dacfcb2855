// The verdicts of IsPrime for a chunk of consecutive numbers at once, the form the range scan
// uses: with AVX-512, AVX2 or NEON a batch of numbers is tried against one divisor at a time.
#pragma once

#include "prime/ChunkBuffers.h"

#include <cstdint>
#include <span>

namespace prime {

// Sets buffers.Verdicts()[i] to 1 when IsPrime(first + i) is true and to 0 otherwise, for every
// i below count, and returns those verdicts. Each verdict is that of the in-order trial division
// from 2 to the number's own bound. Needs 1 <= count <= ChunkSize and
// first + count - 1 <= 2147483647. Raises rtl::EInvalidOp "Invalid floating point operation" for
// a negative first, before any verdict. Uses the chosen kernel of prime/Kernels.h; reentrant.
std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers);

} // namespace prime
