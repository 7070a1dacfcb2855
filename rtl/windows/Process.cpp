// Rule: Win32 only. Process start-up and its end.
#include "rtl/Process.h"
#include "rtl/Console.h"
#include "windows/FailureFilter.h"
#include "windows/ProcessState.h"
#include "windows/WindowsApi.h"

#include <array>
#include <string>

namespace rtl::windows {

ProcessState& State() noexcept {
    static ProcessState state;
    return state;
}

namespace {

constexpr DWORD ExecutablePathSize = 261;

// Kept in static storage so that a failure report can name the executable without memory. A
// path that does not fit is cut, as the system cuts it.
std::string_view ReadExecutablePath() noexcept {
    static std::array<char, ExecutablePathSize + 1> path{};
    ::GetModuleFileNameA(nullptr, path.data(), ExecutablePathSize);
    return {path.data(), std::char_traits<char>::length(path.data())};
}

} // namespace

} // namespace rtl::windows

namespace rtl {

// Handles are not reused like descriptor numbers, and a write to a vanished reader fails with an
// error code rather than a signal: only the executable's path and the failure filter are set up.
void StartProcess(int /*argc*/, char** /*argv*/, SystemFailureHandler onSystemFailure) {
    windows::State().executablePath = windows::ReadExecutablePath();
    windows::InstallFailureFilter(onSystemFailure);
}

// A failure the system signals is handled on a thread of its own while the failing one waits, so
// the process ends without running the program's static destructors under the feet of the other
// threads.
void EndRun(int status) {
    StandardOutput().Flush();
    ::ExitProcess(static_cast<UINT>(status));
}

} // namespace rtl
