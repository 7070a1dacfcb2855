/*
 * Forwards each chunk scan to the chosen kernel.
 */
#include "prime/ChunkScan.h"

#include "prime/Kernels.h"

namespace prime {

std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers) {
    // The returned verdicts lie in buffers, so the next scan overwrites them.
    return ChosenKernel().scanChunk(first, count, buffers);
}

} // namespace prime
