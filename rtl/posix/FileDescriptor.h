// An open file descriptor that closes itself.
#pragma once

#include "posix/SystemCalls.h"

#include <cerrno>
#include <utility>

namespace rtl::posix {

// Owns fd (or nothing, for a negative one) and closes it when it goes out of scope unless
// closed before; a failure of that close goes unreported.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            Calls().close(fd_);
        }
    }

    [[nodiscard]] int Get() const noexcept { return fd_; }

    // Closes it now. Gives 0 or the errno of the failed close, after which it is closed even so.
    int Close() noexcept { return Calls().close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

private:
    int fd_;
};

} // namespace rtl::posix
