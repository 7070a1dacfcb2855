// Arguments are split from the one command-line text the system hands over.
#include "rtl/Arguments.h"
#include "rtl/CommandLine.h"
#include "windows/AnsiLeadByte.h"
#include "windows/ProcessState.h"
#include "windows/WindowsApi.h"

namespace rtl {

std::string GetArgument(int index) {
    if (index == 0) {
        return std::string(windows::State().executablePath);
    }
    if (index < 0) {
        return {};
    }
    return CommandLineArgument(::GetCommandLineA(), index, windows::IsAnsiLeadByte);
}

} // namespace rtl
