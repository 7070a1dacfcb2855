// Rule: POSIX only; the late name needs Linux's O_TMPFILE and is skipped where it is missing.
#include "posix/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace rtl::posix {

namespace {

constexpr int FreshNameAttempts = 1000;
constexpr mode_t OwnerOnly = 0600;
constexpr std::string_view NamePrefix = ".vorantek30_dos_lumbra.txt.";
constexpr std::string_view NameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Fills the six characters after the prefix with ones unlikely to be in use: a name another
// process picks at the same moment differs by its process number.
void MakeFreshName(TemporaryFile::Name& name) noexcept {
    static unsigned long long sequence = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(::getpid()) << 20U) ^
                              (++sequence * 0x9E3779B97F4A7C15ULL);
    std::size_t position = 0;
    for (const char c : NamePrefix) {
        name[position++] = c;
    }
    while (position + 1 < name.size()) {
        name[position++] = NameCharacters[seed % NameCharacters.size()];
        seed /= NameCharacters.size();
    }
    name[position] = '\0';
}

// The path through which the system names the file open as fd, for linking it elsewhere.
std::array<char, 32> DescriptorPath(int fd) noexcept {
    std::array<char, 32> path{};
    std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
    return path;
}

// An unnamed file can get its name through /proc, or, for a privileged user, from its
// descriptor alone.
[[nodiscard]] bool CanBeNamedLater(int fd) noexcept {
    return ::geteuid() == 0 || ::faccessat(AT_FDCWD, DescriptorPath(fd).data(), F_OK, 0) == 0;
}

} // namespace

TemporaryFile::TemporaryFile(int directory, Naming naming) noexcept : directory_(directory) {
    if (naming == Naming::LateWhereAllowed && CreateUnnamed()) {
        return;
    }
    static_cast<void>(CreateNamed());
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (named_ && !placed_) {
        ::unlinkat(directory_, name_.data(), 0);
    }
}

bool TemporaryFile::CreateUnnamed() noexcept {
#ifdef O_TMPFILE
    fd_ = ::openat(directory_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, OwnerOnly);
    if (fd_ >= 0 && CanBeNamedLater(fd_)) {
        return true;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
    return false;
}

bool TemporaryFile::CreateNamed() noexcept {
    for (int attempt = 0; attempt < FreshNameAttempts; ++attempt) {
        MakeFreshName(name_);
        fd_ = ::openat(directory_, name_.data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       OwnerOnly);
        if (fd_ >= 0) {
            named_ = true;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    failure_ = errno;
    return false;
}

int TemporaryFile::LinkUnnamed() noexcept {
    for (int attempt = 0; attempt < FreshNameAttempts; ++attempt) {
        MakeFreshName(name_);
        int linked = -1;
#ifdef AT_EMPTY_PATH
        linked = ::linkat(fd_, "", directory_, name_.data(), AT_EMPTY_PATH);
#endif
        if (linked != 0 && errno != EEXIST) {
            linked = ::linkat(AT_FDCWD, DescriptorPath(fd_).data(), directory_, name_.data(),
                              AT_SYMLINK_FOLLOW);
        }
        if (linked == 0) {
            named_ = true;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int TemporaryFile::NameAndClose() noexcept {
    const int naming = named_ ? 0 : LinkUnnamed();
    const int closing = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return naming != 0 ? naming : closing;
}

int TemporaryFile::MoveOver(const char* name) noexcept {
    if (::renameat(directory_, name_.data(), directory_, name) != 0) {
        return errno;
    }
    placed_ = true;
    return 0;
}

} // namespace rtl::posix
