/*
 * Passes each chunk to the chosen kernel and manages the batch lists.
 */
#include "prime/ChunkScan.h"

#include "prime/BatchScan.h"
#include "prime/Kernels.h"

namespace prime {

ChunkBuffers::ChunkBuffers() : lists_(std::make_unique<BatchLists>()) {}

// Defined here because unique_ptr can delete BatchLists only where its type is complete.
ChunkBuffers::~ChunkBuffers() = default;

std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers) {
    return ChosenKernel().scanChunk(first, count, buffers);
}

} // namespace prime
