/*
 * Looks at the second argument before the first, so a help switch or --version followed by any
 * further text leads to the run.
 */
#include "run/Request.h"

#include "rtl/SystemUsage.h"

#include <algorithm>

namespace run {

Request RequestOf(std::string_view first, std::string_view second) noexcept {
    if (!second.empty()) {
        return Request::Run;
    }
    if (first == "--version") {
        return Request::Version;
    }
    const auto switches = rtl::ThisSystemsUsage().helpSwitches;
    return std::ranges::find(switches, first) != switches.end() ? Request::Help : Request::Run;
}

} // namespace run
