// The one list of kernels: each a way to scan a chunk, with whether this machine can run it.
// ScanChunk dispatches to a kernel of the list, and the tests, the benchmarks and the
// verification walk it, so that every kernel is tested and measured on every machine that can
// run it.
#pragma once

#include "prime/ChunkBuffers.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace prime {

// A kernel's chunk form, as the list holds it.
using ScanChunkFn = std::span<const std::uint8_t> (*)(std::int32_t first, std::int32_t count,
                                                      ChunkBuffers& buffers);

struct Kernel {
    // Short and lower case, as the benchmarks and the verification print it.
    std::string_view name;
    // With the contract of ScanChunk.
    ScanChunkFn scanChunk;
    // True when this processor and system can run the kernel; scanChunk may be called only then.
    bool (*runsHere)() noexcept;
    // Numbers the chunk form tries together against one divisor: 1 when it goes number by
    // number. Where its faults would show first, at the edges of a batch.
    std::int32_t batchLanes;
};

// Every kernel built, fastest first; the last one is portable and runs everywhere.
[[nodiscard]] std::span<const Kernel> Kernels() noexcept;

// The first kernel of the list that runs here.
[[nodiscard]] const Kernel& FastestKernelHere() noexcept;

// The kernel ScanChunk uses: the fastest here unless UseKernel chose another. Safe to call from
// any thread.
[[nodiscard]] const Kernel& ChosenKernel() noexcept;

// Makes ScanChunk use kernel, which must run here, until the next choice. Tests use it to run
// the product's path as a machine with fewer instruction sets does; not meant to be called while
// a scan runs.
void UseKernel(const Kernel& kernel) noexcept;

} // namespace prime
