// What the batch kernels share: the lists of undecided numbers and the walk through the windows.
// Only for the files of the batch kernels.
#pragma once

#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/TrialBound.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace prime {

// The first stage of a batch kernel: every number's verdict by the divisors below
// FirstWindowDivisor, and the numbers still undecided (those that pass with a bound of
// FirstWindowDivisor or more) listed as candidates. Returns how many there are.
using FirstStageFn = std::int32_t (*)(std::int32_t first, std::int32_t count,
                                      ChunkBuffers& buffers) noexcept;

// Runs the candidates from start to count through one window: records the rejected ones and
// moves those that need the next window to the front, in order. Returns how many moved.
using ScanWindowFn = std::int32_t (*)(const DivisorTable& table, const DivisorWindow& window,
                                      std::int32_t first, std::int32_t start, std::int32_t count,
                                      ChunkBuffers& buffers) noexcept;

// The chunk scan of a batch kernel from its two steps, with the contract of ScanChunk. Always
// inlined, so that the steps are inlined with the kernel's instruction set.
template <FirstStageFn FirstStage, ScanWindowFn ScanWindow>
[[gnu::always_inline]] inline std::span<const std::uint8_t>
ScanChunkInBatches(std::int32_t first, std::int32_t count, ChunkBuffers& buffers) {
    // The first number's bound raises for a negative one, as IsPrime would; the numbers after
    // a non-negative first are all non-negative.
    static_cast<void>(TrialBound(first));
    const DivisorTable& table = Divisors();
    std::int32_t candidates = FirstStage(first, count, buffers);
    const std::int32_t* const bounds = buffers.Lists().bounds.data();
    for (const DivisorWindow& window : Windows) {
        // The candidates whose bound lies below the window are accepted; they come first.
        const auto start = static_cast<std::int32_t>(
            std::lower_bound(bounds, bounds + candidates, window.first) - bounds);
        if (start == candidates) {
            break;
        }
        candidates = ScanWindow(table, window, first, start, candidates, buffers);
    }
    return buffers.Verdicts().first(static_cast<std::size_t>(count));
}

} // namespace prime
