// The tool as a shell user calls it.
#include "rtl/SystemUsage.h"
#include "rtl/JoinedText.h"

#include <array>

namespace rtl {

namespace {

constexpr std::array<std::string_view, 2> HelpSwitches{"--help", "-h"};
constexpr std::string_view OneProcessorHead = "taskset -c 0 ";
constexpr std::string_view OneProcessorTail = " FIRST LAST";
constexpr std::string_view ManualHead = "man ";

} // namespace

const SystemUsage& ThisSystemsUsage() noexcept {
    static constexpr SystemUsage usage{ToolName, HelpSwitches,
                                       JoinedText<OneProcessorHead, ToolName, OneProcessorTail>,
                                       JoinedText<ManualHead, ToolName>};
    return usage;
}

} // namespace rtl
