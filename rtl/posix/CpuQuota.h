// Reading a control group's processor-time quota (cgroup v2).
#pragma once

#include <optional>
#include <string_view>

namespace rtl::posix {

// The path of the process's cgroup v2 group in the text of /proc/self/cgroup: what follows
// "0::" on its line, such as "/user.slice/app.scope". Empty when no line names one.
[[nodiscard]] std::string_view UnifiedGroupPath(std::string_view procSelfCgroup) noexcept;

// The processors a group's cpu.max text ("QUOTA PERIOD" in microseconds) grants: QUOTA / PERIOD
// rounded up, at least 1. Nothing for "max PERIOD" (no quota) or for text of any other form.
[[nodiscard]] std::optional<int> ProcessorsOfCpuMax(std::string_view cpuMax) noexcept;

} // namespace rtl::posix
