// The in-order steps every form of the trial division shares: the small divisors one by one,
// and the first divisor inside a window once the window is known to hold one.
#pragma once

#include "prime/DivisorTable.h"
#include "prime/TrialBound.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace prime {

// The first d from FirstTrialDivisor to min(bound, FirstWindowDivisor - 1) that divides n
// (0 to 2^31 - 1), or 0 when there is none.
[[nodiscard]] inline std::int32_t FirstSmallDivisor(const DivisorTable& table, std::uint32_t n,
                                                    std::int32_t bound) noexcept {
    constexpr std::array<std::uint32_t, FirstWindowDivisor> limits = {
        0, 0, LimitFor(2), LimitFor(3), LimitFor(4), LimitFor(5), LimitFor(6), LimitFor(7)};
    const std::int32_t last = std::min(bound, FirstWindowDivisor - 1);
    for (std::int32_t d = FirstTrialDivisor; d <= last; ++d) {
        if (Divides(table, d, n, limits[static_cast<std::size_t>(d)])) {
            return d;
        }
    }
    return 0;
}

// The first d from window.first to last (at most window.last) that divides n (0 to 2^31 - 1), or
// 0 when there is none.
[[nodiscard]] inline std::int32_t FirstDivisorBetween(const DivisorTable& table,
                                                      const DivisorWindow& window,
                                                      std::int32_t last, std::uint32_t n) noexcept {
    for (std::int32_t d = window.first; d <= last; ++d) {
        if (Divides(table, d, n, window.limit)) {
            return d;
        }
    }
    return 0;
}

// Whether a window's divisors from window.first to last hold one of n, and which comes first.
using WindowTest = bool (*)(const DivisorTable& table, const DivisorWindow& window,
                            std::int32_t last, std::uint32_t n) noexcept;
using WindowSearch = std::int32_t (*)(const DivisorTable& table, const DivisorWindow& window,
                                      std::int32_t last, std::uint32_t n) noexcept;

// The in-order trial division of n by windows: the small divisors one by one, then each window up
// to n's bound, where Holds tells whether a window holds a divisor of n and First gives the first
// one. The per-number forms differ only in those two steps. Always inlined, so that each form's
// steps are inlined with its own instruction set. Raises as TrialBound does.
template <WindowTest Holds, WindowSearch First>
[[nodiscard]] [[gnu::always_inline]] inline std::int32_t FirstDivisorByWindows(std::int32_t n) {
    const std::int32_t bound = TrialBound(n);
    const DivisorTable& table = Divisors();
    const auto value = static_cast<std::uint32_t>(n);
    if (const std::int32_t small = FirstSmallDivisor(table, value, bound); small != 0) {
        return small;
    }
    for (const DivisorWindow& window : Windows) {
        if (window.first > bound) {
            break;
        }
        const std::int32_t last = std::min(window.last, bound);
        if (Holds(table, window, last, value)) {
            return First(table, window, last, value);
        }
    }
    return 0;
}

} // namespace prime
