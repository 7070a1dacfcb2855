#include "prime/TrialBound.h"

#include "rtl/Exceptions.h"

#include <cmath>

namespace prime {

std::int32_t TrialBound(std::int32_t n) {
    if (n < 0) {
        rtl::Raise<rtl::EInvalidOp>("Invalid floating point operation");
    }
    // For n below 2^52 the correctly rounded double root truncates to the exact integer root s.
    // The root is nearer to s + 1 exactly when n > s^2 + s, as no root of an integer is halfway.
    const auto value = static_cast<std::uint32_t>(n);
    const auto s = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(value)));
    return static_cast<std::int32_t>(value > s * s + s ? s + 1 : s);
}

} // namespace prime
