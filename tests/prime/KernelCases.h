// What the prime tests share: the ends of the 32-bit range and the kernels as test parameters.
#pragma once

#include "prime/Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace prime {

inline constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

inline void PrintTo(const Kernel& kernel, std::ostream* out) {
    *out << kernel.name;
}

// Names a test instance after its kernel.
inline std::string KernelName(const testing::TestParamInfo<Kernel>& instance) {
    return std::string(instance.param.name);
}

} // namespace prime
