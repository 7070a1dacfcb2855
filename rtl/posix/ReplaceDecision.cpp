// The careful editor's rule for the result file: a rename where that gives a faithful result,
// an overwrite in place where only that would, and a refusal where an overwrite would meet one.
#include "posix/ReplaceDecision.h"
#include "posix/SystemCalls.h"
#include "rtl/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rtl::posix {

namespace {

[[nodiscard]] std::optional<struct stat> StatusOf(const std::string& target) {
    struct stat status {};
    if (Calls().stat(target.c_str(), &status) != 0) {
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
    return Calls().faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

[[nodiscard]] bool IsOwnGroup(gid_t group) {
    if (group == Calls().getegid()) {
        return true;
    }
    const int count = Calls().getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int filled = Calls().getgroups(count, groups.data());
    return filled > 0 &&
           std::find(groups.begin(), groups.begin() + filled, group) != groups.begin() + filled;
}

// A new file made by this user can be given the old one's owner, group and mode: root can
// give any; another user only its own, with a group it belongs to.
[[nodiscard]] bool CanCarryOwnerAndMode(const struct stat& existing) {
    const uid_t user = Calls().geteuid();
    return user == 0 || (existing.st_uid == user && IsOwnGroup(existing.st_gid));
}

#ifdef STATX_ATTR_MOUNT_ROOT
// Whether the file at path has any of the statx attributes asked for; false where the system
// cannot tell.
[[nodiscard]] bool HasAnyAttribute(const std::string& path, std::uint64_t attributes) {
    struct statx status {};
    return Calls().statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, 0, &status) == 0 &&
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
           Calls().faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
           !IsMountPoint(target);
}

// What a new file must carry over from the existing one at target; std::nullopt when its
// attributes cannot all be read (then only an overwrite keeps them).
std::optional<CarriedOver> CarriedOverFrom(const std::string& target, const struct stat& existing) {
    std::optional<ExtendedAttributes> attributes = ReadExtendedAttributes(target);
    if (!attributes) {
        return std::nullopt;
    }
    return CarriedOver{.status = existing, .attributes = std::move(*attributes)};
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
    decision.location = LocateFile(path, decision.refusal);
    if (decision.refusal != 0) {
        return decision;
    }
    const FileLocation& location = decision.location;
    decision.existing = StatusOf(location.target);
    decision.refusal = RefusalOf(location.target, decision.existing);
    if (decision.refusal != 0) {
        return decision;
    }
    decision.replaceable = IsReplaceable(decision.existing, location.target, location.directory);
    if (decision.replaceable && decision.existing) {
        decision.carried = CarriedOverFrom(location.target, *decision.existing);
        decision.replaceable = decision.carried.has_value();
    }
    return decision;
}

bool IsSameReplacement(const ReplaceDecision& before, const ReplaceDecision& now) {
    if (before.refusal != now.refusal || before.replaceable != now.replaceable ||
        before.location.target != now.location.target ||
        before.existing.has_value() != now.existing.has_value() ||
        before.carried.has_value() != now.carried.has_value()) {
        return false;
    }
    if (before.existing && !IsSameFile(*before.existing, *now.existing)) {
        return false;
    }
    return !before.carried || IsSameAttributes(before.carried->attributes, now.carried->attributes);
}

} // namespace rtl::posix
