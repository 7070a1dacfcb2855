/*
 * Walks the range in chunks of up to ChunkSize, reusing one set of buffers, and turns each chunk's
 * verdicts into numbered lines before the next scan overwrites them.
 */
#include "prime/CallingThreadScan.h"

#include "prime/ChunkScan.h"
#include "prime/ResultLine.h"

#include <algorithm>
#include <memory>

namespace prime {

void ScanOnCallingThread(std::int32_t first, std::int32_t last, rtl::TStringList& list,
                         ScanProgress* progress) {
    const auto buffers = std::make_unique<ChunkBuffers>();
    std::int32_t counter = 0;
    // Chunk starts are counted in 64 bits, so that the step past the last chunk cannot
    // overflow when last is 2147483647.
    for (std::int64_t start = first; start <= last; start += ChunkSize) {
        const auto chunkFirst = static_cast<std::int32_t>(start);
        // The last chunk may be short: 1 to 5000 gives counts of 4096 and 904.
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(ChunkSize, last - start + 1));
        const std::span<const std::uint8_t> accepted = ScanChunk(chunkFirst, count, *buffers);
        for (std::int32_t i = 0; i < count; ++i) {
            if (accepted[static_cast<std::size_t>(i)] != 0) {
                ++counter;
                AddResultLine(list, counter, chunkFirst + i);
            }
        }
        if (progress != nullptr) {
            // Taking 1 off count first keeps the sum in range: chunkFirst + count would overflow
            // for a chunk ending at 2147483647.
            progress->Advanced(chunkFirst + (count - 1), counter);
        }
    }
}

} // namespace prime
