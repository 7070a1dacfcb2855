/*
 * Accepts n when the portable trial division finds no divisor.
 */
#include "prime/IsPrime.h"

#include "prime/KernelForms.h"

namespace prime {

bool IsPrime(std::int32_t n) {
    return FirstDivisorPortable(n) == 0;
}

} // namespace prime
