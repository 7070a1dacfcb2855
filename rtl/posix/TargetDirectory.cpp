// Opening the replacing file's directory for its sync, and the sync of a rename in it.
#include "posix/TargetDirectory.h"
#include "posix/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace rtl::posix {

namespace {

// The directory at path, opened for reading or, where only that is refused, for use alone
// (syncable tells which). Gives the descriptor, or -1 with failure set to the errno.
int OpenDirectory(const std::string& path, bool& syncable, int& failure) {
    int fd = Calls().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    syncable = fd >= 0;
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
        fd = Calls().open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    }
#endif
    failure = fd < 0 ? errno : 0;
    return fd;
}

} // namespace

TargetDirectory::TargetDirectory(const std::string& path)
    : fd_(OpenDirectory(path, syncable_, failure_)) {}

bool TargetDirectory::IsAt(const std::string& path) const noexcept {
    struct stat opened {};
    struct stat now {};
    return fd_.Get() >= 0 && Calls().fstat(fd_.Get(), &opened) == 0 &&
           Calls().stat(path.c_str(), &now) == 0 && opened.st_dev == now.st_dev &&
           opened.st_ino == now.st_ino;
}

int TargetDirectory::Sync(int file) const noexcept {
    if (syncable_) {
        return Calls().fsync(fd_.Get()) == 0 ? 0 : errno;
    }
    return Calls().syncfs(file) == 0 ? 0 : errno;
}

} // namespace rtl::posix
