#include "prime/IsPrime.h"

#include "prime/TrialDivision.h"

namespace prime {

namespace {

using FirstDivisorKernel = std::int32_t (*)(std::int32_t);

FirstDivisorKernel FastestKernel() noexcept {
#if PRIME_HAS_AVX2_KERNEL
    if (HasAvx2()) {
        return FirstDivisorAvx2;
    }
#endif
    return FirstDivisorPortable;
}

} // namespace

bool IsPrime(std::int32_t n) {
    static const FirstDivisorKernel kernel = FastestKernel();
    return kernel(n) == 0;
}

} // namespace prime
