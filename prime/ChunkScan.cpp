#include "prime/ChunkScan.h"

#include "prime/TrialDivision.h"

namespace prime {

std::span<const std::uint8_t> ScanChunk(std::int32_t first, std::int32_t count,
                                        ChunkBuffers& buffers) {
#if PRIME_HAS_AVX2_KERNEL
    if (UsesAvx2()) {
        return ScanChunkAvx2(first, count, buffers);
    }
#endif
    return ScanChunkPortable(first, count, buffers);
}

std::span<const std::uint8_t> ScanChunkPortable(std::int32_t first, std::int32_t count,
                                                ChunkBuffers& buffers) {
    for (std::int32_t i = 0; i < count; ++i) {
        buffers.accepted[static_cast<std::size_t>(i)] = FirstDivisorPortable(first + i) == 0;
    }
    return {buffers.accepted.data(), static_cast<std::size_t>(count)};
}

} // namespace prime
