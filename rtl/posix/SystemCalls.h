// Rule: POSIX only. The system calls whose failures the layer must survive, behind one table
// that tests replace to inject interruptions, short writes and errors.
#pragma once

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <span>

namespace rtl::posix {

// Each entry is the real call unless a test has put another in its place.
struct SystemCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t count) = ::write;
    int (*fsync)(int fd) = ::fsync;
    int (*close)(int fd) = ::close;
    int (*renameat)(int fromDirectory, const char* from, int toDirectory,
                    const char* to) = ::renameat;
    int (*fchmod)(int fd, mode_t mode) = ::fchmod;
    int (*fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
};

// The table in use; the real calls unless a test has replaced them.
[[nodiscard]] SystemCalls& Calls() noexcept;

// Writes all of bytes to fd, resuming after EINTR and partial writes, and waiting until fd can
// take more when it is non-blocking and full (EAGAIN). Gives 0 or the errno of the write that
// failed (EIO for a write that moved nothing) or of the wait.
[[nodiscard]] int WriteAll(int fd, std::span<const char> bytes) noexcept;

} // namespace rtl::posix
