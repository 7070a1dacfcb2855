// The tool as a shell user calls it.
#include "rtl/SystemUsage.h"

#include <array>

namespace rtl {

namespace {

constexpr std::array<std::string_view, 2> HelpSwitches{"--help", "-h"};

} // namespace

const SystemUsage& ThisSystemsUsage() noexcept {
    static constexpr SystemUsage usage{"primerange", HelpSwitches,
                                       "taskset -c 0 primerange FIRST LAST", "man primerange"};
    return usage;
}

} // namespace rtl
