// The tool as a user of cmd or PowerShell calls it; /? is how Windows programs are asked for help.
#include "rtl/SystemUsage.h"

#include <array>

namespace rtl {

namespace {

constexpr std::array<std::string_view, 3> HelpSwitches{"/?", "--help", "-h"};

} // namespace

const SystemUsage& ThisSystemsUsage() noexcept {
    static constexpr SystemUsage usage{"primerange.exe", HelpSwitches,
                                       "start /b /wait /affinity 1 primerange.exe FIRST LAST",
                                       "primerange.txt, beside primerange.exe"};
    return usage;
}

} // namespace rtl
