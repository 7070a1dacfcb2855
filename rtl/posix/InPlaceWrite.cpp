// The overwrite of the file at its own name: opened, held, emptied, written and made durable.
#include "posix/InPlaceWrite.h"
#include "posix/FileDescriptor.h"
#include "posix/HeldSignals.h"
#include "posix/SaveSteps.h"
#include "posix/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>

namespace rtl::posix {

namespace {

// Holds a regular file exclusively, then empties it with the ending signals held from there on;
// leaves a device or FIFO as it is, and a signal still ends a writer that waits for its reader.
// Gives 0 or the errno of the failure.
[[nodiscard]] int TakeForWriting(int fd, std::optional<HeldSignals>& held) {
    struct stat status {};
    if (Calls().fstat(fd, &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return 0;
    }
    if (Calls().flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno;
    }
    held.emplace();
    return Calls().ftruncate(fd, 0) == 0 ? 0 : errno;
}

// Syncs fd where it stands on a disk: a device or FIFO has nothing to flush to one, and refuses
// to be asked. Gives whether that worked.
[[nodiscard]] bool SyncIfOnDisk(int fd) {
    struct stat status {};
    if (Calls().fstat(fd, &status) != 0) {
        return false;
    }
    return !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) || Calls().fsync(fd) == 0;
}

} // namespace

void WriteInPlace(const std::string& target, const std::string& shownPath, TextSource& text) {
    std::optional<HeldSignals> held;
    FileDescriptor file(
        Calls().open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, NewFileMode));
    if (file.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    if (const int failure = TakeForWriting(file.Get(), held); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (!WritePieces(file.Get(), text) || !SyncIfOnDisk(file.Get()) || file.Close() != 0) {
        RaiseWriteError();
    }
}

} // namespace rtl::posix
