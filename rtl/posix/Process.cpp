// Process start-up and its end.
#include "rtl/Process.h"
#include "posix/ExecutablePath.h"
#include "posix/ProcessState.h"
#include "rtl/Console.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace rtl::posix {

ProcessState& State() noexcept {
    static ProcessState state;
    return state;
}

namespace {

[[nodiscard]] bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// A missing standard stream is remembered as missing and its number taken by the null device,
// so that no file opened later can receive what is meant for that stream.
bool OccupyIfMissing(int fd) {
    if (IsOpen(fd)) {
        return false;
    }
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened != -1 && opened != fd) {
        ::close(opened);
    }
    return true;
}

// Kept in static storage so that a failure report can name the executable without memory.
std::string_view ExecutablePathOf(std::span<char*> arguments) {
    static std::array<char, PATH_MAX> path{};
    return LocateExecutable(StartedAs(arguments), path);
}

} // namespace

} // namespace rtl::posix

namespace rtl {

// Processor failures arrive here as signals, which keep their default handling.
void StartProcess(int argc, char** argv, SystemFailureHandler /*onSystemFailure*/) {
    posix::ProcessState& state = posix::State();
    posix::OccupyIfMissing(STDIN_FILENO);
    state.standardOutputMissing = posix::OccupyIfMissing(STDOUT_FILENO);
    state.standardErrorMissing = posix::OccupyIfMissing(STDERR_FILENO);
    state.arguments = {argv, static_cast<std::size_t>(argc)};
    state.executablePath = posix::ExecutablePathOf(state.arguments);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Failures end the run on the main thread here, so the ordinary exit serves, and the leak checks
// of a sanitizer build still run at its end.
void EndRun(int status) {
    StandardOutput().Flush();
    std::exit(status);
}

} // namespace rtl
