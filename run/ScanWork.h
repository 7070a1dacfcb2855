// How much of a range scan's work lies behind it: the numbers weighted by what testing each
// costs, since a number's trial divisors grow as its square root.
#pragma once

#include <cstdint>

namespace run {

class ScanWork {
public:
    // The work of scanning first..last; empty when last < first.
    ScanWork(std::int32_t first, std::int32_t last) noexcept;

    // The share, 0 to 1, of the range's work in first..scannedThrough (1 for an empty range).
    [[nodiscard]] double ShareThrough(std::int32_t scannedThrough) const noexcept;

private:
    double before_; // the work of the numbers below first
    double total_;  // the work of first..last
};

} // namespace run
