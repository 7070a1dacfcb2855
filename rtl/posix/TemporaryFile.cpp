// Making the temporary file, naming it fresh, moving it over its target or removing it; the late
// name needs Linux's O_TMPFILE and is skipped where it is missing.
#include "posix/TemporaryFile.h"
#include "posix/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace rtl::posix {

namespace {

constexpr int FreshNameAttempts = 1000;
constexpr std::size_t FreshLength = 6;
constexpr std::size_t Dots = 2; // the one before the target's name and the one after it
constexpr std::string_view NameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The longest name the directory takes, as far as a name buffer holds it.
[[nodiscard]] std::size_t LongestNameIn(int directory) noexcept {
    const long limit = Calls().fpathconf(directory, _PC_NAME_MAX);
    return limit > 0 ? std::min(static_cast<std::size_t>(limit), LongestName) : LongestName;
}

[[nodiscard]] bool IsContinuationByte(char byte) noexcept {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Writes "." target "." into name, target cut so that the fresh characters still fit in
// longest, and never inside a character; gives the length written.
std::size_t WritePrefix(std::string_view target, std::size_t longest,
                        TemporaryFile::Name& name) noexcept {
    const std::size_t room = longest > FreshLength + Dots ? longest - FreshLength - Dots : 0;
    std::size_t kept = std::min(target.size(), room);
    while (kept > 0 && kept < target.size() && IsContinuationByte(target[kept])) {
        --kept;
    }
    name[0] = '.';
    std::copy_n(target.data(), kept, name.data() + 1);
    name[kept + 1] = '.';
    return kept + Dots;
}

// The path through which the system names the file open as fd, for linking it elsewhere.
std::array<char, 32> DescriptorPath(int fd) noexcept {
    std::array<char, 32> path{};
    std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
    return path;
}

// An unnamed file is named late only where /proc can name it: naming it from the descriptor
// alone takes a capability on older kernels, so that way is tried first but not relied on.
[[nodiscard]] bool CanBeNamedLater(int fd) noexcept {
    return Calls().faccessat(AT_FDCWD, DescriptorPath(fd).data(), F_OK, 0) == 0;
}

// Links the file open as fd under name in directory from its descriptor alone. Gives 0 or the
// errno of the failure (ENOTSUP where the system has no such way).
[[nodiscard]] int LinkFromDescriptor(int fd, int directory, const char* name) noexcept {
#ifdef AT_EMPTY_PATH
    return Calls().linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
#else
    return ENOTSUP;
#endif
}

} // namespace

TemporaryFile::TemporaryFile(int directory, const char* target, Naming naming, mode_t mode) noexcept
    : directory_(directory), target_(target), mode_(mode),
      prefixLength_(WritePrefix(target, LongestNameIn(directory), candidate_)) {
    if (naming != Naming::Early && CreateUnnamed()) {
        return;
    }
    if (naming == Naming::UnnamedOnly) {
        failure_ = ENOTSUP;
        return;
    }
    static_cast<void>(CreateNamed());
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::Discard() noexcept {
    static_cast<void>(Close());
    if (named_ && !moved_) {
        Calls().unlinkat(directory_, candidate_.data(), 0);
        named_ = false;
    }
}

int TemporaryFile::Close() noexcept {
    if (fd_ < 0) {
        return 0;
    }
    return Calls().close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
}

// Fills the six characters after the prefix with ones unlikely to be in use: a name another
// process picks at the same moment differs by its process number.
void TemporaryFile::MakeFreshName() noexcept {
    static unsigned long long sequence = 0;
    timespec now{};
    Calls().clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(Calls().getpid()) << 20U) ^
                              (++sequence * 0x9E3779B97F4A7C15ULL);
    for (std::size_t position = prefixLength_; position < prefixLength_ + FreshLength; ++position) {
        candidate_[position] = NameCharacters[seed % NameCharacters.size()];
        seed /= NameCharacters.size();
    }
    candidate_[prefixLength_ + FreshLength] = '\0';
}

bool TemporaryFile::CreateUnnamed() noexcept {
#ifdef O_TMPFILE
    fd_ = Calls().openat(directory_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode_);
    if (fd_ >= 0 && CanBeNamedLater(fd_)) {
        return true;
    }
    static_cast<void>(Close());
#endif
    return false;
}

bool TemporaryFile::CreateNamed() noexcept {
    for (int attempt = 0; attempt < FreshNameAttempts; ++attempt) {
        MakeFreshName();
        fd_ = Calls().openat(directory_, candidate_.data(),
                             O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_);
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
        MakeFreshName();
        int failure = LinkFromDescriptor(fd_, directory_, candidate_.data());
        if (failure != 0 && failure != EEXIST) {
            failure = Calls().linkat(AT_FDCWD, DescriptorPath(fd_).data(), directory_,
                                     candidate_.data(), AT_SYMLINK_FOLLOW) == 0
                          ? 0
                          : errno;
        }
        if (failure == 0) {
            named_ = true;
            return 0;
        }
        if (failure != EEXIST) {
            return failure;
        }
    }
    return EEXIST;
}

int TemporaryFile::NameAndClose() noexcept {
    const int naming = named_ ? 0 : LinkUnnamed();
    const int closing = Close();
    return naming != 0 ? naming : closing;
}

int TemporaryFile::MoveOver() noexcept {
    if (Calls().renameat(directory_, candidate_.data(), directory_, target_) != 0) {
        return errno;
    }
    moved_ = true;
    return 0;
}

} // namespace rtl::posix
