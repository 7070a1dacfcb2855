// Rule: POSIX only. Replacing a file through a temporary file and rename(2).
#include "rtl/FileReplace.h"
#include "rtl/Exceptions.h"
#include "rtl/SaveLines.h"
#include "rtl/unix/SystemCalls.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

constexpr int MaxSymbolicLinks = 40;
constexpr mode_t NewFileMode = 0666;

std::string AbsolutePath(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    std::array<char, PATH_MAX> directory{};
    if (::getcwd(directory.data(), directory.size()) == nullptr) {
        return path;
    }
    return std::string(directory.data()) + "/" + path;
}

[[noreturn]] void RaiseCreateError(const std::string& path, int code) {
    Raise<EFCreateError>(FileCreateErrorMessage(AbsolutePath(path), std::strerror(code)));
}

[[nodiscard]] std::string ParentOf(const std::string& path) {
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The file a plain overwrite of path would write: path itself, or the end of its chain of
// symbolic links.
std::string FollowLinks(const std::string& path) {
    std::string target = path;
    for (int links = 0; links <= MaxSymbolicLinks; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        std::array<char, PATH_MAX> destination{};
        const ssize_t length = ::readlink(target.c_str(), destination.data(), destination.size());
        if (length < 0 || static_cast<std::size_t>(length) >= destination.size()) {
            RaiseCreateError(path, length < 0 ? errno : ENAMETOOLONG);
        }
        const std::string link(destination.data(), static_cast<std::size_t>(length));
        target = link.starts_with('/') ? link : ParentOf(target) + link;
    }
    RaiseCreateError(path, ELOOP);
}

// A temporary file beside its target, removed again unless it has been moved into place.
class TemporaryFile {
public:
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates it exclusively beside target, so that nothing planted under its name is
    // followed. Raises EFCreateError naming path.
    TemporaryFile(const std::string& target, const std::string& path)
        : name_(ParentOf(target) + ".vorantek30_dos_lumbra.txt.XXXXXX"),
          fd_(::mkostemp(name_.data(), O_CLOEXEC)) {
        if (fd_ < 0) {
            RaiseCreateError(path, errno);
        }
    }

    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!placed_ && !name_.empty()) {
            ::unlink(name_.c_str());
        }
    }

    [[nodiscard]] int Descriptor() const { return fd_; }
    [[nodiscard]] const std::string& Name() const { return name_; }

    // Closes it, giving the errno of a failed close, or 0.
    int Close() {
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

    void MarkPlaced() { placed_ = true; }

private:
    std::string name_;
    int fd_;
    bool placed_ = false;
};

// mkostemp creates with 0600; a plain overwrite would have kept the old file's mode and owner,
// or made a new one 0666 less the umask. Gives 0 or the errno of the failure.
int ApplyModeOf(const std::optional<struct stat>& existing, int fd) {
    mode_t mode = 0;
    if (existing) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = NewFileMode & ~mask;
    }
    if (existing && ::geteuid() == 0 && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        return errno;
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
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

[[nodiscard]] bool WriteText(int fd, TextSource& text) {
    for (std::span<const char> piece = text.NextPiece(); !piece.empty(); piece = text.NextPiece()) {
        if (unix::WriteAll(fd, piece) != 0) {
            return false;
        }
    }
    return unix::Calls().fsync(fd) == 0;
}

[[nodiscard]] std::optional<struct stat> StatusOf(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

} // namespace

void ReplaceFile(const std::string& path, TextSource& text) {
    const std::string target = FollowLinks(path);
    const std::optional<struct stat> existing = StatusOf(target);
    if (const int refusal = RefusalOf(target, existing); refusal != 0) {
        RaiseCreateError(path, refusal);
    }
    TemporaryFile temporary(target, path);
    if (const int failure = ApplyModeOf(existing, temporary.Descriptor()); failure != 0) {
        RaiseCreateError(path, failure);
    }
    if (!WriteText(temporary.Descriptor(), text) || temporary.Close() != 0) {
        Raise<EWriteError>("Stream write error");
    }
    if (::rename(temporary.Name().c_str(), target.c_str()) != 0) {
        RaiseCreateError(path, errno);
    }
    temporary.MarkPlaced();
}

} // namespace rtl
