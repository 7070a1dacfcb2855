// An item's verdicts packed a bit a number, so that the calling thread visits only the accepted
// numbers.
#pragma once

#include "prime/ChunkBuffers.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace prime {

inline constexpr std::size_t WordBits = 64;
static_assert(ChunkSize % WordBits == 0);

// Sets words[i / 64] bit i % 64 from accepted[i]; the last word's bits past the verdicts are 0.
inline void PackVerdicts(std::span<const std::uint8_t> accepted,
                         std::span<std::uint64_t> words) noexcept {
    for (std::size_t word = 0; word * WordBits < accepted.size(); ++word) {
        const std::size_t base = word * WordBits;
        const std::size_t bits = std::min(WordBits, accepted.size() - base);
        std::uint64_t packed = 0;
        for (std::size_t bit = 0; bit < bits; ++bit) {
            packed |= std::uint64_t{accepted[base + bit]} << bit;
        }
        words[word] = packed;
    }
}

// Calls line(n) for each accepted n of the numbers from first on whose verdicts words hold.
template <class Line>
void ForEachAccepted(std::span<const std::uint64_t> words, std::int64_t first, Line line) {
    for (std::size_t word = 0; word < words.size(); ++word) {
        const auto wordFirst =
            static_cast<std::int32_t>(first + static_cast<std::int64_t>(word * WordBits));
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            line(wordFirst + std::countr_zero(bits));
        }
    }
}

} // namespace prime
