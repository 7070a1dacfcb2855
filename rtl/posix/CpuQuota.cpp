// Reading a control group's processor-time quota (cgroup v2).
#include "posix/CpuQuota.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace rtl::posix {

namespace {

// Parses cgroup v2 texts the caller has already read, opening no file itself. One function picks
// the group's path out of the process's group list; the other turns a group's quota and period
// into a whole number of processors. The path is a view into the caller's text, so that text must
// outlive it.
constexpr std::string_view UnifiedPrefix = "0::";

// The number that starts text, and moves text past it; nothing unless digits start it.
std::optional<std::int64_t> TakeNumber(std::string_view& text) noexcept {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::string_view UnifiedGroupPath(std::string_view procSelfCgroup) noexcept {
    while (!procSelfCgroup.empty()) {
        const std::size_t end = procSelfCgroup.find('\n');
        const std::string_view line = procSelfCgroup.substr(0, end);
        if (line.starts_with(UnifiedPrefix)) {
            return line.substr(UnifiedPrefix.size());
        }
        if (end == std::string_view::npos) {
            break;
        }
        procSelfCgroup.remove_prefix(end + 1);
    }
    return {};
}

std::optional<int> ProcessorsOfCpuMax(std::string_view cpuMax) noexcept {
    const std::optional<std::int64_t> quota = TakeNumber(cpuMax);
    if (!quota || !cpuMax.starts_with(' ')) {
        return std::nullopt;
    }
    cpuMax.remove_prefix(1);
    const std::optional<std::int64_t> period = TakeNumber(cpuMax);
    // from_chars accepts a minus sign, so negative numbers are turned away here, along with a zero
    // period, which would divide by zero below.
    if (!period || *quota <= 0 || *period <= 0 || (!cpuMax.empty() && cpuMax != "\n")) {
        return std::nullopt;
    }
    // Rounds up in whole numbers: 150000 over 100000 gives 249999 / 100000 = 2.
    const std::int64_t processors = (*quota + *period - 1) / *period;
    // The cap keeps the narrowing to int in range.
    return static_cast<int>(std::min<std::int64_t>(processors, 1 << 20));
}

} // namespace rtl::posix
