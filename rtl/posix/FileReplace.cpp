// Rule: POSIX only. Replacing a file through a temporary file and rename(2) where that gives a
// faithful copy, writing it in place where only an overwrite would.
#include "rtl/FileReplace.h"
#include "posix/ExtendedAttributes.h"
#include "posix/HeldSignals.h"
#include "posix/SystemCalls.h"
#include "posix/TemporaryFile.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "rtl/PathText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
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

// The current directory, however long; empty when the system cannot tell it in full. Raises
// EFCreateError naming shownPath when there is none, as in a removed directory: writing there
// would put the file somewhere nobody asked for.
std::string CurrentDirectory(const std::string& shownPath) {
    constexpr std::size_t LongestTold = std::size_t{1} << 20;
    for (std::string directory(PATH_MAX, '\0'); directory.size() <= LongestTold;
         directory.resize(directory.size() * 2)) {
        if (::getcwd(directory.data(), directory.size()) != nullptr) {
            directory.resize(std::strlen(directory.c_str()));
            return directory;
        }
        if (errno == ENAMETOOLONG) {
            return {};
        }
        if (errno != ERANGE) {
            RaiseCreateError(shownPath, errno);
        }
    }
    return {};
}

// path made absolute, as a failure names it; relative as it is where the current directory is
// too deep for the system to name (the file is still written there, relative to it).
std::string AbsolutePath(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    const std::string directory = CurrentDirectory(path);
    if (directory.empty()) {
        return path;
    }
    const std::string_view relative =
        path.starts_with("./") ? std::string_view(path).substr(2) : std::string_view(path);
    return directory + (directory.ends_with('/') ? "" : "/") + std::string(relative);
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
        target = link.starts_with('/') ? link : std::string(DirectoryOf(target)) + link;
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

#ifdef STATX_ATTR_MOUNT_ROOT
// Whether the file at path has any of the statx attributes asked for; false where the system
// cannot tell.
[[nodiscard]] bool HasAnyAttribute(const std::string& path, std::uint64_t attributes) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, 0, &status) == 0 &&
           (status.stx_attributes & status.stx_attributes_mask & attributes) != 0;
}

// A directory that lets names be added but none removed or replaced (append-only), or none
// changed at all (immutable).
[[nodiscard]] bool KeepsItsNames(const std::string& directory) {
    return HasAnyAttribute(directory, STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
}

// A file mounted over the name (a bind-mounted file, as a container's volume), which no rename
// can replace.
[[nodiscard]] bool IsMountPoint(const std::string& target) {
    return HasAnyAttribute(target, STATX_ATTR_MOUNT_ROOT);
}
#else
// A system without statx's attributes cannot tell either; its renames stay as they were.
[[nodiscard]] bool KeepsItsNames(const std::string& /*directory*/) {
    return false;
}

[[nodiscard]] bool IsMountPoint(const std::string& /*target*/) {
    return false;
}
#endif

// The careful editor's rule: a rename gives a faithful result only for a name that is absent
// or holds a regular file of one link whose owner and mode the new file can carry, in a
// directory the user may change and whose names may be replaced, with no file mounted over
// the name. Anything else an overwrite accepts (a device, a FIFO, a file with more names, a
// writable file in a directory the user may not change, a mounted file) is written in place,
// and a new file in an append-only directory is created in place.
[[nodiscard]] bool IsReplaceable(const std::optional<struct stat>& existing,
                                 const std::string& target, const std::string& directory) {
    if (KeepsItsNames(directory)) {
        return false;
    }
    if (!existing) {
        return true;
    }
    return S_ISREG(existing->st_mode) && existing->st_nlink == 1 &&
           CanCarryOwnerAndMode(*existing) &&
           ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
           !IsMountPoint(target);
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

    [[nodiscard]] bool IsSyncable() const noexcept { return syncable_; }

    // Makes a rename in it durable: syncs it, or where it cannot be read, the whole file system
    // through file, a descriptor of a file on it. Gives 0 or the errno of the sync.
    [[nodiscard]] int Sync(int file) const noexcept {
        if (syncable_) {
            return posix::Calls().fsync(fd_.Get()) == 0 ? 0 : errno;
        }
        return ::syncfs(file) == 0 ? 0 : errno;
    }

private:
    bool syncable_ = false;
    Descriptor fd_;
};

// Gives the new file the old one's mode after its text, since writing takes away the set-user-
// and set-group-ID bits and the file's capabilities, which go again with the attributes. Gives
// 0 or the errno of the failure.
int CarryMode(const struct stat& existing, const posix::ExtendedAttributes& attributes, int fd) {
    if (posix::Calls().fchmod(fd, existing.st_mode & 07777) != 0) {
        return errno;
    }
    return posix::WriteExtendedAttributes(fd, attributes);
}

[[nodiscard]] bool WritePieces(int fd, TextSource& text) {
    return WriteEveryPiece(
        text, [fd](std::span<const char> piece) { return posix::WriteAll(fd, piece); });
}

// A device or FIFO has nothing to flush to a disk, and refuses to be asked.
[[nodiscard]] bool Flush(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    return !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) || posix::Calls().fsync(fd) == 0;
}

// What stands at the target's name now, as a new file must reproduce it.
struct Existing {
    struct stat status;
    posix::ExtendedAttributes attributes;
};

// Replaces target, a file in directoryPath, through a temporary file there. Gives false, with
// nothing left behind and nothing taken from text, when the new file cannot be given the
// existing one's attributes.
bool ReplaceThroughTemporary(const std::string& target, const std::string& directoryPath,
                             const std::optional<Existing>& existing, const std::string& shownPath,
                             TextSource& text) {
    const Directory directory(directoryPath);
    if (directory.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    // From here to the rename an interruption would leave the temporary file behind.
    const posix::HeldSignals held;
    const std::string name(FileNameOf(target));
    posix::TemporaryFile temporary(directory.Get(), name.c_str(),
                                   posix::TemporaryFile::Naming::LateWhereAllowed,
                                   existing ? posix::TemporaryFile::OwnerOnly : NewFileMode);
    if (temporary.CreationFailure() != 0) {
        RaiseCreateError(shownPath, temporary.CreationFailure());
    }
    if (existing) {
        if (posix::Calls().fchown(temporary.Descriptor(), existing->status.st_uid,
                                  existing->status.st_gid) != 0) {
            RaiseCreateError(shownPath, errno);
        }
        // Tried before the text is taken, so that an overwrite can still keep them.
        if (posix::WriteExtendedAttributes(temporary.Descriptor(), existing->attributes) != 0) {
            return false;
        }
    }
    if (!WritePieces(temporary.Descriptor(), text)) {
        RaiseWriteError();
    }
    if (existing) {
        if (const int failure =
                CarryMode(existing->status, existing->attributes, temporary.Descriptor());
            failure != 0) {
            RaiseCreateError(shownPath, failure);
        }
    }
    if (posix::Calls().fsync(temporary.Descriptor()) != 0) {
        RaiseWriteError();
    }
    const Descriptor onFileSystem(
        directory.IsSyncable() ? -1 : ::fcntl(temporary.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (const int failure = temporary.NameAndClose(); failure != 0) {
        if (temporary.IsNamed()) {
            RaiseWriteError();
        }
        RaiseCreateError(shownPath, failure);
    }
    if (const int failure = temporary.MoveOver(); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (directory.Sync(onFileSystem.Get()) != 0) {
        RaiseWriteError();
    }
    return true;
}

// A regular file is held exclusively, then emptied: another run writing it in place at the same
// time fails before changing a byte, rather than mixing its text into this one's. A device or
// FIFO takes the text as it comes, shared as with any other writer.
[[nodiscard]] int TakeForWriting(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return 0;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0 ? 0 : errno;
}

// Overwrites target, or creates it where it is new, held from its opening to its closing.
void WriteInPlace(const std::string& target, const std::string& shownPath, TextSource& text) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, NewFileMode));
    if (file.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    if (const int failure = TakeForWriting(file.Get()); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (!WritePieces(file.Get(), text) || !Flush(file.Get()) || file.Close() != 0) {
        RaiseWriteError();
    }
}

// The existing file at target with what a new file must carry over; std::nullopt when its
// attributes cannot all be read (then only an overwrite keeps them).
std::optional<Existing> ExistingAt(const std::string& target, const struct stat& status) {
    std::optional<posix::ExtendedAttributes> attributes = posix::ReadExtendedAttributes(target);
    if (!attributes) {
        return std::nullopt;
    }
    return Existing{.status = status, .attributes = std::move(*attributes)};
}

// Replaces target through a temporary file where the new file can reproduce what stands there
// (nothing, or a file whose attributes can all be read and given); gives whether it did.
bool ReplaceWhereFaithful(const std::string& target, const std::string& directory,
                          const std::optional<struct stat>& existing, const std::string& shownPath,
                          TextSource& text) {
    if (!existing) {
        return ReplaceThroughTemporary(target, directory, std::nullopt, shownPath, text);
    }
    const std::optional<Existing> carried = ExistingAt(target, *existing);
    return carried && ReplaceThroughTemporary(target, directory, carried, shownPath, text);
}

} // namespace

void ReplaceFileContent(const std::string& path, TextSource& text) {
    const std::string shownPath = AbsolutePath(path);
    const std::string target = FollowLinks(path, shownPath);
    const std::optional<struct stat> existing = StatusOf(target);
    if (const int refusal = RefusalOf(target, existing); refusal != 0) {
        RaiseCreateError(shownPath, refusal);
    }
    const std::string_view parent = DirectoryOf(target);
    const std::string directory = parent.empty() ? "." : std::string(parent);
    if (IsReplaceable(existing, target, directory) &&
        ReplaceWhereFaithful(target, directory, existing, shownPath, text)) {
        return;
    }
    WriteInPlace(target, shownPath, text);
}

} // namespace rtl
