#include "prime/CpuFeatures.h"

#include "prime/KernelForms.h"

namespace prime {

// The compiler library's check reads the processor's feature bits and also asks the system (by
// XGETBV) whether it saves the registers of that instruction set across task switches. A
// function-local static is initialised once even when threads ask together.

bool HasAvx2() noexcept {
#if PRIME_HAS_AVX2_KERNEL
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
#else
    return false;
#endif
}

bool HasAvx512() noexcept {
#if PRIME_HAS_AVX512_KERNEL
    // The kernel uses AVX-512F alone: zmm arithmetic, mask compares, compress and masked loads.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return available;
#else
    return false;
#endif
}

bool HasNeon() noexcept {
    return PRIME_HAS_NEON_KERNEL != 0;
}

} // namespace prime
