// Where the file a path names is, found from the current directory and the links on the way.
#include "posix/FileLocation.h"
#include "posix/SystemCalls.h"
#include "rtl/PathText.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits.h>
#include <string_view>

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
        if (Calls().getcwd(directory.data(), directory.size()) != nullptr) {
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
// too deep for the system to name.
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
        if (Calls().lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        std::array<char, PATH_MAX> destination{};
        const ssize_t length =
            Calls().readlink(target.c_str(), destination.data(), destination.size());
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

} // namespace

FileLocation LocateFile(const std::string& path, int& refusal) {
    FileLocation location;
    location.shownPath = AbsolutePath(path, refusal);
    if (refusal != 0) {
        return location;
    }
    location.target = FollowLinks(path, refusal);
    const std::string_view parent = DirectoryOf(location.target);
    location.directory = parent.empty() ? "." : std::string(parent);
    return location;
}

} // namespace rtl::posix
