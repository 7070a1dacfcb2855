#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/KernelForms.h"

#include <bit>

namespace prime {

namespace {

// True when a divisor from window.first to last divides n: a product of the rotated number with
// an inverse is within the window's limit. No branch inside the window, so that the compiler
// can test several divisors at once.
bool WindowDivides(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
                   std::uint32_t n) noexcept {
    std::uint32_t within = 0;
    for (const OddRun run : OddRuns(window.first, last)) {
        const std::uint32_t rotated = std::rotr(n, run.shift);
        for (std::size_t j = run.begin; j < run.end; ++j) {
            within |= rotated * table.oddInverse[j] <= window.limit ? 1U : 0U;
        }
    }
    return within != 0;
}

} // namespace

std::int32_t FirstDivisorPortable(std::int32_t n) {
    return FirstDivisorByWindows<WindowDivides, FirstDivisorBetween>(n);
}

std::span<const std::uint8_t> ScanChunkPortable(std::int32_t first, std::int32_t count,
                                                ChunkBuffers& buffers) {
    const std::span<std::uint8_t, ChunkSize> verdicts = buffers.Verdicts();
    for (std::int32_t i = 0; i < count; ++i) {
        verdicts[static_cast<std::size_t>(i)] = FirstDivisorPortable(first + i) == 0;
    }
    return verdicts.first(static_cast<std::size_t>(count));
}

} // namespace prime
