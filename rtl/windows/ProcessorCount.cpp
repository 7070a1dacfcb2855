// How many processors the process may run on.
#include "rtl/ProcessorCount.h"
#include "windows/WindowsApi.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace rtl {

// The processors of the process's affinity mask, which start /affinity sets: those of its
// processor group.
int UsableProcessorCount() {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask) == 0) {
        return 1;
    }
    return std::max(1, std::popcount(static_cast<std::uintptr_t>(processMask)));
}

} // namespace rtl
