/*
 * Divides by each candidate in turn, up to the rounded root.
 */
#include "reference/PlainTrialDivision.h"

#include "rtl/Exceptions.h"

#include <cmath>

namespace prime {

std::int32_t FirstDivisorPlain(std::int32_t n) {
    if (n < 0) {
        rtl::Raise<rtl::EInvalidOp>("Invalid floating point operation");
    }
    // For 0, 1 and 2 the bound is at most 1, so the loop never runs.
    const auto bound = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(n))));
    for (std::int32_t d = 2; d <= bound; ++d) {
        if (n % d == 0) {
            return d;
        }
    }
    return 0;
}

} // namespace prime
