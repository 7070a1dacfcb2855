#include "run/ScanWork.h"

#include <algorithm>
#include <cmath>

namespace run {

namespace {

// The work of the numbers 0..n-1: about √k divisor trials for each k, plus the one step every
// number costs. Below 0 only that step counts, so the measure stays increasing.
double WorkBelow(std::int64_t n) noexcept {
    const auto count = static_cast<double>(n);
    if (n <= 0) {
        return count;
    }
    return 2.0 / 3.0 * count * std::sqrt(count) + count;
}

} // namespace

ScanWork::ScanWork(std::int32_t first, std::int32_t last) noexcept
    : before_(WorkBelow(first)),
      total_(last < first ? 0.0 : WorkBelow(std::int64_t{last} + 1) - before_) {}

double ScanWork::ShareThrough(std::int32_t scannedThrough) const noexcept {
    if (total_ <= 0.0) {
        return 1.0;
    }
    const double done = WorkBelow(std::int64_t{scannedThrough} + 1) - before_;
    return std::clamp(done / total_, 0.0, 1.0);
}

} // namespace run
