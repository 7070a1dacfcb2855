// Rule: POSIX only. Replacing a file through a temporary file and rename(2) where that gives a
// faithful copy, writing it in place where only an overwrite would.
#include "rtl/FileReplace.h"
#include "posix/HeldSignals.h"
#include "posix/SystemCalls.h"
#include "posix/TemporaryFile.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "rtl/PathText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rtl {

namespace {

constexpr int MaxSymbolicLinks = 40;
constexpr mode_t NewFileMode = 0666;

[[noreturn]] void RaiseCreateError(const std::string& shownPath, int code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, std::strerror(code)));
}

[[noreturn]] void RaiseWriteError() {
    Raise<EWriteError>("Stream write error");
}

// path made absolute, as a failure names it. A relative path whose base cannot be told is
// refused: writing it would put the file somewhere nobody asked for.
std::string AbsolutePath(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    std::array<char, PATH_MAX> directory{};
    if (::getcwd(directory.data(), directory.size()) == nullptr) {
        RaiseCreateError(path, errno);
    }
    return std::string(directory.data()) + "/" + path;
}

[[nodiscard]] std::string ParentOf(const std::string& path) {
    return std::string(DirectoryPart(path, "/"));
}

[[nodiscard]] std::string NameOf(const std::string& path) {
    return std::string(NamePart(path, "/"));
}

// The file a plain overwrite of path would write: path itself, or the end of its chain of
// symbolic links.
std::string FollowLinks(const std::string& path, const std::string& shownPath) {
    std::string target = path;
    for (int links = 0; links <= MaxSymbolicLinks; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        std::array<char, PATH_MAX> destination{};
        const ssize_t length = ::readlink(target.c_str(), destination.data(), destination.size());
        if (length < 0 || static_cast<std::size_t>(length) >= destination.size()) {
            RaiseCreateError(shownPath, length < 0 ? errno : ENAMETOOLONG);
        }
        const std::string link(destination.data(), static_cast<std::size_t>(length));
        target = link.starts_with('/') ? link : ParentOf(target) + link;
    }
    RaiseCreateError(shownPath, ELOOP);
}

[[nodiscard]] std::optional<struct stat> StatusOf(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// What a plain overwrite would refuse: a directory, or a file the user may not write.
int RefusalOf(const std::string& target, const std::optional<struct stat>& existing) {
    if (!existing) {
        return 0;
    }
    if (S_ISDIR(existing->st_mode)) {
        return EISDIR;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

[[nodiscard]] bool IsOwnGroup(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int filled = ::getgroups(count, groups.data());
    return filled > 0 &&
           std::find(groups.begin(), groups.begin() + filled, group) != groups.begin() + filled;
}

// A new file made by this user can be given the old one's owner, group and mode: root can
// give any; another user only its own, with a group it belongs to.
[[nodiscard]] bool CanCarryOwnerAndMode(const struct stat& existing) {
    return ::geteuid() == 0 || (existing.st_uid == ::geteuid() && IsOwnGroup(existing.st_gid));
}

// The careful editor's rule: a rename gives a faithful result only for a name that is absent
// or holds a regular file of one link whose owner and mode the new file can carry, in a
// directory the user may change. Anything else an overwrite accepts (a device, a FIFO, a file
// with more names, a writable file in a directory the user may not change) is written in place.
[[nodiscard]] bool IsReplaceable(const std::optional<struct stat>& existing,
                                 const std::string& directory) {
    if (!existing) {
        return true;
    }
    return S_ISREG(existing->st_mode) && existing->st_nlink == 1 &&
           CanCarryOwnerAndMode(*existing) &&
           ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// An open descriptor, closed when it goes out of scope unless closed before.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            posix::Calls().close(fd_);
        }
    }

    [[nodiscard]] int Get() const noexcept { return fd_; }

    // Closes it, giving the errno of a failed close, or 0.
    int Close() noexcept { return posix::Calls().close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

private:
    int fd_;
};

// Opens the directory at path for reading where allowed, so that its entries can be synced
// (syncable tells); a directory the user may only search and write is still opened for use.
// Gives the descriptor or -1 with errno set.
int OpenDirectory(const std::string& path, bool& syncable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncable = fd >= 0;
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
        return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
    return fd;
}

// The directory that receives the new file.
class Directory {
public:
    explicit Directory(const std::string& path) : fd_(OpenDirectory(path, syncable_)) {}

    [[nodiscard]] int Get() const noexcept { return fd_.Get(); }

    // Makes a rename in it durable. Gives 0 or the errno of the sync.
    [[nodiscard]] int Sync() const noexcept {
        return !syncable_ || posix::Calls().fsync(fd_.Get()) == 0 ? 0 : errno;
    }

private:
    bool syncable_ = false;
    Descriptor fd_;
};

// A new file gets the old one's owner and mode, or 0666 less the umask as a plain create
// would. Gives 0 or the errno of the failure.
int ApplyModeOf(const std::optional<struct stat>& existing, int fd) {
    mode_t mode = 0;
    if (existing) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = NewFileMode & ~mask;
    }
    if (existing && posix::Calls().fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        return errno;
    }
    return posix::Calls().fchmod(fd, mode) == 0 ? 0 : errno;
}

[[nodiscard]] bool WritePieces(int fd, TextSource& text) {
    for (std::span<const char> piece = text.NextPiece(); !piece.empty(); piece = text.NextPiece()) {
        if (posix::WriteAll(fd, piece) != 0) {
            return false;
        }
    }
    return true;
}

// A device or FIFO has nothing to flush to a disk, and refuses to be asked.
[[nodiscard]] bool Flush(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    return !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) || posix::Calls().fsync(fd) == 0;
}

// Replaces target, a file in directoryPath, through a temporary file there.
void ReplaceThroughTemporary(const std::string& target, const std::string& directoryPath,
                             const std::optional<struct stat>& existing,
                             const std::string& shownPath, TextSource& text) {
    const Directory directory(directoryPath);
    if (directory.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    // From here to the rename an interruption would leave the temporary file behind.
    const posix::HeldSignals held;
    const std::string name = NameOf(target);
    posix::TemporaryFile temporary(directory.Get(), name.c_str(),
                                   posix::TemporaryFile::Naming::LateWhereAllowed);
    if (temporary.CreationFailure() != 0) {
        RaiseCreateError(shownPath, temporary.CreationFailure());
    }
    if (const int failure = ApplyModeOf(existing, temporary.Descriptor()); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (!WritePieces(temporary.Descriptor(), text) ||
        posix::Calls().fsync(temporary.Descriptor()) != 0) {
        RaiseWriteError();
    }
    if (const int failure = temporary.NameAndClose(); failure != 0) {
        if (temporary.IsNamed()) {
            RaiseWriteError();
        }
        RaiseCreateError(shownPath, failure);
    }
    if (const int failure = temporary.MoveOver(); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (directory.Sync() != 0) {
        RaiseWriteError();
    }
}

void WriteInPlace(const std::string& target, const std::string& shownPath, TextSource& text) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    if (!WritePieces(file.Get(), text) || !Flush(file.Get()) || file.Close() != 0) {
        RaiseWriteError();
    }
}

} // namespace

void ReplaceFile(const std::string& path, TextSource& text) {
    const std::string shownPath = AbsolutePath(path);
    const std::string target = FollowLinks(path, shownPath);
    const std::optional<struct stat> existing = StatusOf(target);
    if (const int refusal = RefusalOf(target, existing); refusal != 0) {
        RaiseCreateError(shownPath, refusal);
    }
    const std::string parent = ParentOf(target);
    const std::string directory = parent.empty() ? "." : parent;
    if (IsReplaceable(existing, directory)) {
        ReplaceThroughTemporary(target, directory, existing, shownPath, text);
    } else {
        WriteInPlace(target, shownPath, text);
    }
}

} // namespace rtl
