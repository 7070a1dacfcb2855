#include "prime/Kernels.h"

#include "prime/CpuFeatures.h"
#include "prime/KernelForms.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace prime {

namespace {

bool Everywhere() noexcept {
    return true;
}

constexpr std::array KernelList = {
#if PRIME_HAS_AVX512_KERNEL
    Kernel{"avx512", ScanChunkAvx512, HasAvx512, Avx512BatchLanes},
#endif
#if PRIME_HAS_AVX2_KERNEL
    Kernel{"avx2", ScanChunkAvx2, HasAvx2, Avx2BatchLanes},
#endif
#if PRIME_HAS_NEON_KERNEL
    Kernel{"neon", ScanChunkNeon, HasNeon, NeonBatchLanes},
#endif
    Kernel{"portable", ScanChunkPortable, Everywhere, 1},
};

// Null until UseKernel is called: then the fastest kernel here.
std::atomic<const Kernel*> chosen = nullptr;

} // namespace

std::span<const Kernel> Kernels() noexcept {
    return KernelList;
}

const Kernel& FastestKernelHere() noexcept {
    // The list ends with a kernel that runs everywhere, so the search always finds one.
    static const Kernel& fastest =
        *std::find_if(KernelList.begin(), KernelList.end(),
                      [](const Kernel& kernel) { return kernel.runsHere(); });
    return fastest;
}

const Kernel& ChosenKernel() noexcept {
    const Kernel* const kernel = chosen.load(std::memory_order_relaxed);
    return kernel != nullptr ? *kernel : FastestKernelHere();
}

void UseKernel(const Kernel& kernel) noexcept {
    chosen.store(&kernel, std::memory_order_relaxed);
}

} // namespace prime
