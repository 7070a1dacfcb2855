// Process start-up and its end.
#include "rtl/Process.h"
#include "rtl/Console.h"
#include "rtl/PathText.h"
#include "windows/FailureFilter.h"
#include "windows/ProcessState.h"
#include "windows/WidePath.h"
#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

ProcessState& State() noexcept {
    static ProcessState state;
    return state;
}

namespace {

// The longest ANSI path the program shows, as a buffer of 261 characters with its terminator
// holds it.
constexpr std::size_t ShownPathLength = 260;
constexpr DWORD FirstPathSize = 512;

// The executable's whole path: GetModuleFileNameW cuts what does not fit without saying so
// other than by filling the buffer, so the buffer grows until the path leaves room.
std::wstring ReadWideExecutablePath() {
    std::wstring path(FirstPathSize, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Kept in static storage for the life of the process, so that a failure report can name the
// executable without memory.
void RecordExecutablePath() {
    static const std::wstring wide = ReadWideExecutablePath();
    static const std::string ansi = NarrowToAnsi(wide).text;
    static const std::string name = NarrowToAnsi(wide.substr(DirectoryOf(wide).size())).text;
    State().executableWidePath = wide;
    State().executablePath = std::string_view(ansi).substr(0, ShownPathLength);
    State().executableName = name;
}

} // namespace

} // namespace rtl::windows

namespace rtl {

// Handles are not reused like descriptor numbers, and a write to a vanished reader fails with an
// error code rather than a signal: only the executable's path and the failure filter are set up.
// The ANSI path is made from the wide one: GetModuleFileNameA cuts a long path and maps a
// character the code page lacks to a look-alike, and either can name another directory.
void StartProcess(int /*argc*/, char** /*argv*/, SystemFailureHandler onSystemFailure) {
    windows::RecordExecutablePath();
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
