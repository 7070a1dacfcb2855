// Standard output and error on file descriptors 1 and 2.
#include "rtl/StandardStreams.h"
#include "posix/ProcessState.h"
#include "posix/SystemCalls.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

constexpr std::int32_t FileNotFoundTableCode = 2;

} // namespace

// The table's numbers are another system's codes; of its names only "File not found" says what
// an errno here (ENOENT) means.
std::int32_t InOutTableCodeOf(std::int32_t systemCode) noexcept {
    return systemCode == ENOENT ? FileNotFoundTableCode : 0;
}

StreamKind StandardOutputKind() noexcept {
    struct stat status {};
    if (posix::State().standardOutputMissing || ::fstat(STDOUT_FILENO, &status) != 0) {
        return StreamKind::Unknown;
    }
    return S_ISCHR(status.st_mode) ? StreamKind::CharacterDevice : StreamKind::Other;
}

std::int32_t WriteStandardOutput(std::span<const char> bytes) noexcept {
    return posix::WriteAll(STDOUT_FILENO, bytes);
}

void WriteStandardError(std::span<const char> bytes) noexcept {
    if (!posix::State().standardErrorMissing) {
        static_cast<void>(posix::Calls().write(STDERR_FILENO, bytes.data(), bytes.size()));
    }
}

// The console shows the program's own code page here.
void ConvertToConsoleCodePage(std::span<char> /*text*/) noexcept {}

} // namespace rtl
