// How a user of this system calls the tool: the spelling of its command, the switches that ask
// for help, how to keep a run to one processor and where the manual is. Implemented once per
// system.
#pragma once

#include <span>
#include <string_view>

namespace rtl {

// The tool's name: its command, less what the system adds to an executable's name.
inline constexpr std::string_view ToolName = "primerange";

struct SystemUsage {
    std::string_view command;                       // the tool as typed at the prompt
    std::span<const std::string_view> helpSwitches; // each asks for help as the only argument
    std::string_view oneProcessor;                  // a run of FIRST LAST kept to one processor
    std::string_view manual;                        // how to read the manual
};

[[nodiscard]] const SystemUsage& ThisSystemsUsage() noexcept;

} // namespace rtl
