// The real calls behind the table, and writing a whole text through it.
#include "posix/SystemCalls.h"

#include <cerrno>

namespace rtl::posix {

namespace {

// A parent may hand over a non-blocking descriptor; a full one means a slow reader, not a
// failure. Gives 0 once fd takes bytes again (or has an error the next write will tell), or the
// errno of the wait.
int AwaitWritable(int fd) noexcept {
    pollfd entry{.fd = fd, .events = POLLOUT, .revents = 0};
    while (Calls().poll(&entry, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Whether a failed write only found a non-blocking descriptor full.
[[nodiscard]] bool FoundFull(int code) noexcept {
#if EAGAIN == EWOULDBLOCK
    return code == EAGAIN;
#else
    return code == EAGAIN || code == EWOULDBLOCK;
#endif
}

} // namespace

int OpenWithMode(const char* path, int flags, mode_t mode) noexcept {
    return ::open(path, flags, mode);
}

int OpenAtWithMode(int directory, const char* path, int flags, mode_t mode) noexcept {
    return ::openat(directory, path, flags, mode);
}

int FcntlWithArgument(int fd, int command, int argument) noexcept {
    return ::fcntl(fd, command, argument);
}

SystemCalls& Calls() noexcept {
    static SystemCalls calls;
    return calls;
}

int WriteAll(int fd, std::span<const char> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = Calls().write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            const int code = errno;
            if (code == EINTR) {
                continue;
            }
            if (!FoundFull(code)) {
                return code;
            }
            if (const int failure = AwaitWritable(fd); failure != 0) {
                return failure;
            }
            continue;
        }
        if (written == 0) {
            return EIO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace rtl::posix
