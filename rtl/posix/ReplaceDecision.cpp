// Rule: POSIX only.
#include "posix/ReplaceDecision.h"
#include "rtl/PathText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace rtl::posix {

namespace {

constexpr int MaxSymbolicLinks = 40;

// The current directory, however long, or the errno for which there is none, as in a removed
// directory: writing there would put the file somewhere nobody asked for. Empty with no errno
// when the system cannot tell it in full.
std::string CurrentDirectory(int& refusal) {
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
            refusal = errno;
            return {};
        }
    }
    return {};
}

// path made absolute, as a failure names it; relative as it is where the current directory is
// too deep for the system to name (the file is still written there, relative to it).
std::string AbsolutePath(const std::string& path, int& refusal) {
    if (path.starts_with('/')) {
        return path;
    }
    const std::string directory = CurrentDirectory(refusal);
    if (directory.empty()) {
        return path;
    }
    const std::string_view relative =
        path.starts_with("./") ? std::string_view(path).substr(2) : std::string_view(path);
    return directory + (directory.ends_with('/') ? "" : "/") + std::string(relative);
}

// The file a plain overwrite of path would write: path itself, or the end of its chain of
// symbolic links; refusal tells why there is none.
std::string FollowLinks(const std::string& path, int& refusal) {
    std::string target = path;
    for (int links = 0; links <= MaxSymbolicLinks; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        std::array<char, PATH_MAX> destination{};
        const ssize_t length = ::readlink(target.c_str(), destination.data(), destination.size());
        if (length < 0 || static_cast<std::size_t>(length) >= destination.size()) {
            refusal = length < 0 ? errno : ENAMETOOLONG;
            return target;
        }
        const std::string link(destination.data(), static_cast<std::size_t>(length));
        target = link.starts_with('/') ? link : std::string(DirectoryOf(target)) + link;
    }
    refusal = ELOOP;
    return target;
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

// The existing file at target with what a new file must carry over; std::nullopt when its
// attributes cannot all be read (then only an overwrite keeps them).
std::optional<Existing> ExistingAt(const std::string& target, const struct stat& status) {
    std::optional<ExtendedAttributes> attributes = ReadExtendedAttributes(target);
    if (!attributes) {
        return std::nullopt;
    }
    return Existing{.status = status, .attributes = std::move(*attributes)};
}

[[nodiscard]] bool IsSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
           a.st_nlink == b.st_nlink && a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

[[nodiscard]] bool IsSameAttributes(const ExtendedAttributes& a, const ExtendedAttributes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.value == y.value;
    });
}

} // namespace

ReplaceDecision DecideReplacement(const std::string& path) {
    ReplaceDecision decision;
    decision.shownPath = AbsolutePath(path, decision.refusal);
    if (decision.refusal == 0) {
        decision.target = FollowLinks(path, decision.refusal);
    }
    if (decision.refusal != 0) {
        return decision;
    }
    decision.existing = StatusOf(decision.target);
    decision.refusal = RefusalOf(decision.target, decision.existing);
    if (decision.refusal != 0) {
        return decision;
    }
    const std::string_view parent = DirectoryOf(decision.target);
    decision.directory = parent.empty() ? "." : std::string(parent);
    decision.replaceable = IsReplaceable(decision.existing, decision.target, decision.directory);
    if (decision.replaceable && decision.existing) {
        decision.carried = ExistingAt(decision.target, *decision.existing);
        decision.replaceable = decision.carried.has_value();
    }
    return decision;
}

bool IsSameReplacement(const ReplaceDecision& before, const ReplaceDecision& now) {
    if (before.refusal != now.refusal || before.replaceable != now.replaceable ||
        before.target != now.target || before.existing.has_value() != now.existing.has_value() ||
        before.carried.has_value() != now.carried.has_value()) {
        return false;
    }
    if (before.existing && !IsSameFile(*before.existing, *now.existing)) {
        return false;
    }
    return !before.carried || IsSameAttributes(before.carried->attributes, now.carried->attributes);
}

} // namespace rtl::posix
