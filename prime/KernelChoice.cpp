/*
 * Reports AVX2 as usable while both a switch, initially on, and HasAvx2 agree.
 */
#include "prime/TrialDivision.h"

namespace prime {

namespace {

bool avx2Allowed = true;

} // namespace

bool UsesAvx2() noexcept {
    return avx2Allowed && HasAvx2();
}

void UseAvx2WhereAvailable(bool use) noexcept {
    avx2Allowed = use;
}

} // namespace prime
