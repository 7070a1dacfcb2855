/*
 * Accepts a number when the chosen kernel finds no divisor.
 */
#include "prime/IsPrime.h"

#include "prime/Kernels.h"

namespace prime {

bool IsPrime(std::int32_t n) {
    return ChosenKernel().firstDivisor(n) == 0;
}

} // namespace prime
