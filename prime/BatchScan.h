// What the batch kernels share that needs no instruction set of its own: the sets of lanes of a
// batch, and the test of a lane whose batch tried divisors above its bound. Only for the files of
// the batch kernels; the scan itself is prime/ChunkScanInBatches.h.
#pragma once

#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace prime {

// The bits of the first count lanes of a register of width lanes (count may be negative or past
// the width).
[[nodiscard]] constexpr unsigned FirstLanes(std::int32_t count, std::int32_t lanes) noexcept {
    const std::int32_t inside = count < 0 ? 0 : count > lanes ? lanes : count;
    return inside == 32 ? ~0U : (1U << static_cast<unsigned>(inside)) - 1U;
}

// A set of the Count lanes of a batch, lane 0 in bit 0 of the first 64-bit word. A register's
// lanes never straddle two words, since the lanes of one register divide 64.
template <std::size_t Count> class LaneSet {
public:
    // The first count lanes (count at most Count).
    [[nodiscard]] static constexpr LaneSet Below(std::size_t count) noexcept {
        LaneSet set;
        for (std::size_t word = 0; word < Words; ++word) {
            const std::size_t start = 64 * word;
            set.words_[word] = count >= start + 64 ? ~std::uint64_t{0}
                               : count <= start    ? 0
                                                   : (std::uint64_t{1} << (count - start)) - 1;
        }
        return set;
    }

    // Adds the lanes of bits, lane 0 of bits being lane first of the batch.
    constexpr void AddRegister(std::size_t first, unsigned bits) noexcept {
        words_[first / 64] |= std::uint64_t{bits} << (first % 64);
    }

    constexpr void Add(std::size_t lane) noexcept {
        words_[lane / 64] |= std::uint64_t{1} << (lane % 64);
    }

    // The lanes first to first + width - 1 as bits, lane first in bit 0 (width below 64).
    [[nodiscard]] constexpr unsigned Register(std::size_t first, std::size_t width) const noexcept {
        return static_cast<unsigned>(words_[first / 64] >> (first % 64)) & ((1U << width) - 1U);
    }

    [[nodiscard]] constexpr LaneSet operator&(const LaneSet& other) const noexcept {
        LaneSet set;
        for (std::size_t word = 0; word < Words; ++word) {
            set.words_[word] = words_[word] & other.words_[word];
        }
        return set;
    }

    // The lanes of this set not in other.
    [[nodiscard]] constexpr LaneSet Without(const LaneSet& other) const noexcept {
        LaneSet set;
        for (std::size_t word = 0; word < Words; ++word) {
            set.words_[word] = words_[word] & ~other.words_[word];
        }
        return set;
    }

    // Calls visit(lane) for each lane of the set, lowest first: one loop a word, not one a
    // register, so that fewer loop exits are mispredicted.
    template <typename Visit> constexpr void ForEach(Visit visit) const {
        for (std::size_t word = 0; word < Words; ++word) {
            for (std::uint64_t bits = words_[word]; bits != 0; bits &= bits - 1) {
                visit(64 * word + static_cast<std::size_t>(std::countr_zero(bits)));
            }
        }
    }

private:
    static constexpr std::size_t Words = (Count + 63) / 64;
    std::array<std::uint64_t, Words> words_{};
};

// For each set of the lanes of a register of sizeof(Word) lanes (one bit each): one byte a lane,
// 1 where the lane's bit is set.
template <typename Word>
inline constexpr std::array<Word, std::size_t{1} << sizeof(Word)> LaneBytes = [] {
    std::array<Word, std::size_t{1} << sizeof(Word)> bytes{};
    for (std::size_t bits = 0; bits < bytes.size(); ++bits) {
        for (std::size_t lane = 0; lane < sizeof(Word); ++lane) {
            bytes[bits] |= static_cast<Word>(static_cast<Word>((bits >> lane) & 1U) << (8 * lane));
        }
    }
    return bytes;
}();

// Writes one byte a lane for the sizeof(Word) lanes of bits from at on: 1 where the lane's bit
// is set, else 0.
template <typename Word> inline void StoreLaneBytes(std::uint8_t* at, unsigned bits) noexcept {
    std::memcpy(at, &LaneBytes<Word>[bits], sizeof(Word));
}

// For a number n (0 to 2^31 - 1) of a batch where a divisor from window.first to last divides n,
// with its own bound (window.first or more) below last: whether one up to its bound does. Only
// the few divisors above its bound are tried first: where none of them divides n, the one found
// lay within its bound; otherwise the in-order search decides.
[[nodiscard]] inline bool DividesWithinBound(const DivisorTable& table, const DivisorWindow& window,
                                             std::int32_t bound, std::int32_t last,
                                             std::uint32_t n) noexcept {
    for (std::int32_t d = bound + 1; d <= last; ++d) {
        if (Divides(table, d, n, window.limit)) {
            return FirstDivisorBetween(table, window, bound, n) != 0;
        }
    }
    return true;
}

} // namespace prime
