#include "prime/IsPrime.h"

#include "prime/TrialDivision.h"

namespace prime {

namespace {

std::int32_t FirstDivisor(std::int32_t n) {
#if PRIME_HAS_AVX2_KERNEL
    if (UsesAvx2()) {
        return FirstDivisorAvx2(n);
    }
#endif
    return FirstDivisorPortable(n);
}

} // namespace

bool IsPrime(std::int32_t n) {
    return FirstDivisor(n) == 0;
}

} // namespace prime
