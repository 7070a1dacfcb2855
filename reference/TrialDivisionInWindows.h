// The window walk of the per-number vector forms, written once: each form's file includes it after
// its lane operations, which it defines in the unnamed namespace of prime, a namespace of that
// file's own. The walk joins them there, so that it is compiled once for each instruction set,
// every lane operation inlines, and no inline function has two instruction sets under one name;
// only the form it defines, PRIME_FORM_FIRST_DIVISOR, is seen outside. Hence no include guard,
// and no includes of its own: the including file has included prime/DivisorTable.h,
// prime/InOrderSearch.h, reference/PerNumberForms.h, <algorithm>, <bit>, <cstddef> and
// <cstdint>.
//
// The including file defines two macros, undefined again at the end of this file:
//   PRIME_FORM_TARGET    the attribute that gives a function its instruction set
//   PRIME_FORM_FIRST_DIVISOR
//                        the name of the per-number form, declared in reference/PerNumberForms.h
// and, in the unnamed namespace of prime:
//   Vec                  a register of 32-bit lanes
//   Lanes                lanes a register (a size_t)
//   Broadcast(x)         x in every lane
//   Min(a, b)            the unsigned minimum, lane by lane
//   Products(table, j, rotated)
//                        rotated times the inverses of the table entries from j on, lane by lane
//   ProductsBefore(table, j, end, rotated)
//                        the same in the lanes of entries before end, all ones in the others (an
//                        entry past a run counts as no divisor)
//   AtMostBits(a, b)     one bit a lane (lane 0 in bit 0) where a <= b, unsigned

namespace prime {

namespace {

// The lane-wise smallest of smallest and the products of rotated with the inverses of the run's
// entries. Two accumulators, so that the minimum does not wait for the one before.
[[PRIME_FORM_TARGET]] inline Vec SmallestProduct(const DivisorTable& table, const OddRun& run,
                                                 Vec rotated, Vec smallest) noexcept {
    Vec other = smallest;
    std::size_t j = run.begin;
    for (; j + 2 * Lanes <= run.end; j += 2 * Lanes) {
        smallest = Min(smallest, Products(table, j, rotated));
        other = Min(other, Products(table, j + Lanes, rotated));
    }
    for (; j < run.end; j += Lanes) {
        smallest = Min(smallest, ProductsBefore(table, j, run.end, rotated));
    }
    return Min(smallest, other);
}

// True when a divisor from window.first to last divides n.
[[PRIME_FORM_TARGET]] inline bool WindowDivides(const DivisorTable& table,
                                                const DivisorWindow& window, std::int32_t last,
                                                std::uint32_t n) noexcept {
    Vec smallest = Broadcast(0xffffffffU);
    for (const OddRun run : OddRuns(window.first, last)) {
        smallest = SmallestProduct(table, run, Broadcast(std::rotr(n, run.shift)), smallest);
    }
    return AtMostBits(smallest, Broadcast(window.limit)) != 0;
}

// The earlier of found (0: none yet) and the divisor 2^run.shift * m, m the odd number of table
// entry index.
[[nodiscard]] constexpr std::int32_t EarlierDivisor(std::int32_t found, const OddRun& run,
                                                    std::size_t index) noexcept {
    const std::int32_t d = static_cast<std::int32_t>(2 * index + 1) << run.shift;
    return found == 0 ? d : std::min(found, d);
}

// The first divisor from window.first to last that divides n, or 0. Each run of odd m (one
// power of two) is sorted, so its first hit is its smallest divisor; the smallest over the runs
// is the first in order.
[[PRIME_FORM_TARGET]] inline std::int32_t FirstDividing(const DivisorTable& table,
                                                        const DivisorWindow& window,
                                                        std::int32_t last,
                                                        std::uint32_t n) noexcept {
    const Vec limit = Broadcast(window.limit);
    std::int32_t first = 0;
    for (const OddRun run : OddRuns(window.first, last)) {
        const Vec rotated = Broadcast(std::rotr(n, run.shift));
        for (std::size_t j = run.begin; j < run.end; j += Lanes) {
            const unsigned within = AtMostBits(ProductsBefore(table, j, run.end, rotated), limit);
            if (within != 0) {
                first = EarlierDivisor(first, run,
                                       j + static_cast<std::size_t>(std::countr_zero(within)));
                break;
            }
        }
    }
    return first;
}

} // namespace

// The form's first divisor of n: defined here once for each form's file, which includes this
// one once.
[[PRIME_FORM_TARGET]] std::int32_t
PRIME_FORM_FIRST_DIVISOR(std::int32_t n) { // NOLINT(misc-definitions-in-headers)
    return FirstDivisorByWindows<WindowDivides, FirstDividing>(n);
}

} // namespace prime

#undef PRIME_FORM_FIRST_DIVISOR
#undef PRIME_FORM_TARGET
