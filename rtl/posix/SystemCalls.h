// Every system call of the save and the others whose failures the layer must survive, behind one
// table that tests replace to inject interruptions, short writes, errors or another answer.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#if __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#define PRIMERANGE_HAS_XATTR 1
#endif

#include <cstdio>
#include <span>

namespace rtl::posix {

// open(2), openat(2) and fcntl(2) take their last argument through "...", which no entry of the
// table can point to: these always pass it on.
[[nodiscard]] int OpenWithMode(const char* path, int flags, mode_t mode) noexcept;
[[nodiscard]] int OpenAtWithMode(int directory, const char* path, int flags, mode_t mode) noexcept;
[[nodiscard]] int FcntlWithArgument(int fd, int command, int argument) noexcept;

// Each entry is the real call unless a test has put another in its place. Entries of calls a
// system may lack are there only where it has them.
struct SystemCalls {
    // Descriptors and what they hold.
    ssize_t (*write)(int fd, const void* bytes, size_t count) = ::write;
    int (*poll)(pollfd* entries, nfds_t count, int timeout) = ::poll;
    int (*fsync)(int fd) = ::fsync;
    int (*close)(int fd) = ::close;
    int (*open)(const char* path, int flags, mode_t mode) = OpenWithMode;
    int (*openat)(int directory, const char* path, int flags, mode_t mode) = OpenAtWithMode;
    int (*fcntl)(int fd, int command, int argument) = FcntlWithArgument;
    int (*fstat)(int fd, struct stat* status) = ::fstat;
    int (*flock)(int fd, int operation) = ::flock;
    int (*ftruncate)(int fd, off_t length) = ::ftruncate;
    int (*syncfs)(int fd) = ::syncfs;
#ifdef SYNC_FILE_RANGE_WRITE
    int (*sync_file_range)(int fd, off64_t offset, off64_t count,
                           unsigned int flags) = ::sync_file_range;
#endif
    long (*fpathconf)(int fd, int name) = ::fpathconf;
    // Names in directories.
    int (*renameat)(int fromDirectory, const char* from, int toDirectory,
                    const char* to) = ::renameat;
    int (*linkat)(int fromDirectory, const char* from, int toDirectory, const char* to,
                  int flags) = ::linkat;
    int (*unlinkat)(int directory, const char* name, int flags) = ::unlinkat;
    // What a file is and carries.
    int (*fchmod)(int fd, mode_t mode) = ::fchmod;
    int (*fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
    char* (*getcwd)(char* buffer, size_t size) = ::getcwd;
    int (*stat)(const char* path, struct stat* status) = ::stat;
    int (*lstat)(const char* path, struct stat* status) = ::lstat;
    ssize_t (*readlink)(const char* path, char* destination, size_t size) = ::readlink;
    int (*faccessat)(int directory, const char* path, int mode, int flags) = ::faccessat;
#ifdef STATX_ATTR_MOUNT_ROOT
    int (*statx)(int directory, const char* path, int flags, unsigned int mask,
                 struct statx* status) = ::statx;
#endif
#ifdef PRIMERANGE_HAS_XATTR
    ssize_t (*listxattr)(const char* path, char* names, size_t size) = ::listxattr;
    ssize_t (*getxattr)(const char* path, const char* name, void* value, size_t size) = ::getxattr;
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size,
                     int flags) = ::fsetxattr;
    int (*fremovexattr)(int fd, const char* name) = ::fremovexattr;
#endif
    // The process.
    uid_t (*geteuid)() = ::geteuid;
    gid_t (*getegid)() = ::getegid;
    int (*getgroups)(int size, gid_t* groups) = ::getgroups;
    pid_t (*getpid)() = ::getpid;
    int (*clock_gettime)(clockid_t clock, timespec* now) = ::clock_gettime;
    int (*sigprocmask)(int how, const sigset_t* signals, sigset_t* before) = ::sigprocmask;
};

// The table in use; the real calls unless a test has replaced them.
[[nodiscard]] SystemCalls& Calls() noexcept;

// Writes all of bytes to fd, resuming after EINTR and partial writes, and waiting until fd can
// take more when it is non-blocking and full (EAGAIN). Gives 0 or the errno of the write that
// failed (EIO for a write that moved nothing) or of the wait.
[[nodiscard]] int WriteAll(int fd, std::span<const char> bytes) noexcept;

} // namespace rtl::posix
