// Rule: POSIX only. The system calls whose failures the layer must survive, behind one table
// that tests replace to inject interruptions, short writes and errors.
#pragma once

#include <sys/types.h>

#include <span>

namespace rtl::posix {

struct SystemCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*fsync)(int fd);
};

// The table in use; the real calls unless a test has replaced them.
[[nodiscard]] SystemCalls& Calls() noexcept;

// Writes all of bytes to fd, resuming after EINTR and partial writes, and waiting until fd can
// take more when it is non-blocking and full (EAGAIN). Gives 0 or the errno of the write that
// failed (EIO for a write that moved nothing) or of the wait.
[[nodiscard]] int WriteAll(int fd, std::span<const char> bytes) noexcept;

} // namespace rtl::posix
