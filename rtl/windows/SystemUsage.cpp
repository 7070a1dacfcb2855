// The tool as a user of cmd or PowerShell calls it; /? is how Windows programs are asked for help.
#include "rtl/SystemUsage.h"
#include "rtl/JoinedText.h"

#include <array>

namespace rtl {

namespace {

constexpr std::array<std::string_view, 3> HelpSwitches{"/?", "--help", "-h"};
constexpr std::string_view ExecutableSuffix = ".exe";
constexpr std::string_view Command = JoinedText<ToolName, ExecutableSuffix>;
constexpr std::string_view OneProcessorHead = "start /b /wait /affinity 1 ";
constexpr std::string_view OneProcessorTail = " FIRST LAST";
constexpr std::string_view ManualSuffix = ".txt, beside ";

} // namespace

const SystemUsage& ThisSystemsUsage() noexcept {
    static constexpr SystemUsage usage{Command, HelpSwitches,
                                       JoinedText<OneProcessorHead, Command, OneProcessorTail>,
                                       JoinedText<ToolName, ManualSuffix, Command>};
    return usage;
}

} // namespace rtl
