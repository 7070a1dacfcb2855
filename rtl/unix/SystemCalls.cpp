// Rule: POSIX only.
#include "rtl/unix/SystemCalls.h"

#include <cerrno>
#include <unistd.h>

namespace rtl::unix {

// Holds the process's one table of system calls, through which WriteAll pushes a whole buffer.
SystemCalls& Calls() noexcept {
    static SystemCalls calls{::write, ::fsync};
    return calls;
}

int WriteAll(int fd, std::span<const char> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = Calls().write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            // Zero progress sets no errno and could repeat forever, so it ends as EIO.
            return EIO;
        }
        // A short write leaves the rest for the next round.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace rtl::unix
