// The constants that turn "d divides n" into one multiplication and one comparison.
//
// For d = 2^k * m with m odd and 0 <= n < 2^31: d divides n exactly when
// rotr(n, k) * m^-1 (modulo 2^32) <= limit, for any limit from floor((2^31 - 1) / d) to
// floor((2^32 - 1) / d). A product no larger than that limit times m stays below 2^(32 - k), so
// it is rotr(n, k) itself: the low k bits of n are 0 and n is d times the product. So the number
// is rotated instead of the divisor, and one limit serves a whole window of divisors up to about
// twice its first one; the table holds only the inverses of the odd numbers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace prime {

// The smallest trial divisor, and the largest bound any n from 0 to 2147483647 needs.
inline constexpr std::int32_t FirstTrialDivisor = 2;
inline constexpr std::int32_t LargestBound = 46341;

// The divisors below this are tried one by one before the windows start.
inline constexpr std::int32_t FirstWindowDivisor = 8;

// The inverse of an odd m modulo 2^32 by Newton's iteration: m is its own inverse modulo 8,
// and each step doubles the number of correct low bits (3, 6, 12, 24, 48).
[[nodiscard]] constexpr std::uint32_t InverseOfOdd(std::uint32_t m) noexcept {
    std::uint32_t inverse = m;
    for (int step = 0; step < 4; ++step) {
        inverse *= 2U - m * inverse;
    }
    return inverse;
}

static_assert(InverseOfOdd(3) * 3U == 1U && InverseOfOdd(46339) * 46339U == 1U);

// Inverses modulo 2^32 of the odd numbers: entry j belongs to m = 2j + 1. The entries run a
// little past LargestBound so that ReadAhead of them can be read from any entry up to it.
struct DivisorTable {
    // Fills every entry.
    DivisorTable() noexcept;

    // The most entries a kernel reads at once.
    static constexpr std::size_t ReadAhead = 8;
    static constexpr std::size_t Size = (LargestBound + 1) / 2 + ReadAhead;

    alignas(32) std::array<std::uint32_t, Size> oddInverse;
};

// The table, built once before main runs (or on first use, whichever comes first).
[[nodiscard]] const DivisorTable& Divisors() noexcept;

// Position in the table of the odd m.
[[nodiscard]] constexpr std::size_t OddIndex(std::uint32_t m) noexcept {
    return m / 2;
}

// True when d (2 to LargestBound) divides n (0 to 2^31 - 1), for a limit in the range the
// header describes for d.
[[nodiscard]] inline bool Divides(const DivisorTable& table, std::int32_t d, std::uint32_t n,
                                  std::uint32_t limit) noexcept {
    const int k = std::countr_zero(static_cast<std::uint32_t>(d));
    const std::uint32_t m = static_cast<std::uint32_t>(d) >> k;
    return std::rotr(n, k) * table.oddInverse[OddIndex(m)] <= limit;
}

// The smallest limit that serves divisor d.
[[nodiscard]] constexpr std::uint32_t LimitFor(std::int32_t d) noexcept {
    return 0x7fffffffU / static_cast<std::uint32_t>(d);
}

// Divisors first..last (last may pass LargestBound) that share one limit.
struct DivisorWindow {
    std::int32_t first;
    std::int32_t last;
    std::uint32_t limit;
};

// The longest window: its inverses (at most this many 4-byte entries) stay in the first-level
// cache while a batch of numbers runs through them.
inline constexpr std::int32_t LongestWindow = 2048;

// The window that starts at first: as long as its first divisor's limit serves it.
[[nodiscard]] constexpr DivisorWindow WindowFrom(std::int32_t first) noexcept {
    const std::uint32_t limit = LimitFor(first);
    const auto widest = static_cast<std::int32_t>(0xffffffffU / limit);
    return {first, std::min(widest, first + LongestWindow - 1), limit};
}

[[nodiscard]] constexpr std::size_t CountWindows() noexcept {
    std::size_t count = 0;
    for (std::int32_t d = FirstWindowDivisor; d <= LargestBound; d = WindowFrom(d).last + 1) {
        ++count;
    }
    return count;
}

// The windows from FirstWindowDivisor on, in increasing order, until one reaches LargestBound.
inline constexpr std::array<DivisorWindow, CountWindows()> Windows = [] {
    std::array<DivisorWindow, CountWindows()> windows{};
    std::int32_t d = FirstWindowDivisor;
    for (DivisorWindow& window : windows) {
        window = WindowFrom(d);
        d = window.last + 1;
    }
    return windows;
}();

// One power of two 2^shift of a window's divisors first..last: the table entries begin to end
// (none when begin >= end) of the odd m for which 2^shift * m lies in first..last.
struct OddRun {
    int shift;
    std::size_t begin;
    std::size_t end;
};

// Needs 2^shift <= last.
[[nodiscard]] constexpr OddRun OddRunOf(std::int32_t first, std::int32_t last, int shift) noexcept {
    const std::uint32_t step = 1U << static_cast<unsigned>(shift);
    const std::uint32_t lowest = (static_cast<std::uint32_t>(first) + step - 1) >> shift | 1U;
    const std::uint32_t top = static_cast<std::uint32_t>(last) >> shift;
    const std::uint32_t highest = top - 1 + (top & 1U);
    return {shift, OddIndex(lowest), OddIndex(highest) + 1};
}

// The odd runs of divisors first..last, one for each 2^shift <= last in increasing order: the
// loop over a window that every form runs, as `for (const OddRun run : OddRuns(first, last))`.
class OddRuns {
public:
    constexpr OddRuns(std::int32_t first, std::int32_t last) noexcept
        : first_(first), last_(last) {}

    class Iterator {
    public:
        constexpr Iterator(std::int32_t first, std::int32_t last) noexcept
            : first_(first), last_(last) {}
        [[nodiscard]] constexpr OddRun operator*() const noexcept {
            return OddRunOf(first_, last_, shift_);
        }
        constexpr Iterator& operator++() noexcept {
            ++shift_;
            return *this;
        }
        [[nodiscard]] constexpr bool operator==(std::default_sentinel_t /*end*/) const noexcept {
            return std::int64_t{1} << shift_ > last_;
        }

    private:
        std::int32_t first_;
        std::int32_t last_;
        int shift_ = 0;
    };

    [[nodiscard]] constexpr Iterator begin() const noexcept { return {first_, last_}; }
    [[nodiscard]] static constexpr std::default_sentinel_t end() noexcept { return {}; }

private:
    std::int32_t first_;
    std::int32_t last_;
};

} // namespace prime
