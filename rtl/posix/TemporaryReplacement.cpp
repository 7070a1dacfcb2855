// The replacement through a temporary file: made and owned as the old file, written, given its
// mode, made durable and renamed over the target, the ending signals held where an interruption
// would leave a trace.
#include "posix/TemporaryReplacement.h"
#include "posix/FileDescriptor.h"
#include "posix/HeldSignals.h"
#include "posix/SaveSteps.h"
#include "posix/SystemCalls.h"
#include "rtl/PathText.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace rtl::posix {

namespace {

// Gives the new file the old one's mode after its text, since writing takes away the set-user-
// and set-group-ID bits and the file's capabilities, which go again with the attributes. Gives
// 0 or the errno of the failure.
int CarryMode(const CarriedOver& carried, int fd) {
    if (Calls().fchmod(fd, carried.status.st_mode & 07777) != 0) {
        return errno;
    }
    return WriteExtendedAttributes(fd, carried.attributes);
}

// How much of the file a wait for its writeback covers at a time.
constexpr off_t WritebackStretch = off_t{8} << 20;

// Waits until the file's bytes have reached the disk, a stretch at a time, so that the sync after
// it finds little to do: a sync is one call that no signal cuts short, while between two
// stretches an ending signal acts at once. Where the system cannot, the sync does it all.
void AwaitWriteback(int fd) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr unsigned Flags =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    struct stat status {};
    if (Calls().fstat(fd, &status) != 0) {
        return;
    }
    for (off_t offset = 0; offset < status.st_size; offset += WritebackStretch) {
        if (Calls().sync_file_range(fd, offset, WritebackStretch, Flags) != 0) {
            return;
        }
    }
#else
    static_cast<void>(fd);
#endif
}

// Discards a temporary file when it goes out of scope, unless it has been moved into place.
class DiscardedUnlessMoved {
public:
    explicit DiscardedUnlessMoved(TemporaryFile& temporary) noexcept : temporary_(temporary) {}
    DiscardedUnlessMoved(const DiscardedUnlessMoved&) = delete;
    DiscardedUnlessMoved& operator=(const DiscardedUnlessMoved&) = delete;
    ~DiscardedUnlessMoved() { temporary_.Discard(); }

private:
    TemporaryFile& temporary_;
};

} // namespace

TemporaryReplacement::TemporaryReplacement(const ReplaceDecision& decision,
                                           TemporaryFile::Naming naming)
    : decision_(decision), directory_(decision.location.directory),
      name_(FileNameOf(decision.location.target)),
      temporary_(directory_.Get(), name_.c_str(), naming,
                 decision.carried ? TemporaryFile::OwnerOnly : NewFileMode) {}

int TemporaryReplacement::Prepare(bool& unfaithful) {
    unfaithful = false;
    if (directory_.OpenFailure() != 0) {
        return directory_.OpenFailure();
    }
    if (temporary_.CreationFailure() != 0) {
        return temporary_.CreationFailure();
    }
    if (!decision_.carried) {
        return 0;
    }
    const struct stat& old = decision_.carried->status;
    if (Calls().fchown(temporary_.Descriptor(), old.st_uid, old.st_gid) != 0) {
        return errno;
    }
    // Tried before the text is taken, so that an overwrite can still keep them.
    if (const int failure =
            WriteExtendedAttributes(temporary_.Descriptor(), decision_.carried->attributes);
        failure != 0) {
        unfaithful = true;
        return failure;
    }
    return 0;
}

// Also where the replacement was begun long before, a failure leaves nothing behind at once.
void TemporaryReplacement::Complete(TextSource& rest) {
    const DiscardedUnlessMoved discarded(temporary_);
    const int fd = temporary_.Descriptor();
    if (!WritePieces(fd, rest)) {
        RaiseWriteError();
    }
    if (decision_.carried) {
        if (const int failure = CarryMode(*decision_.carried, fd); failure != 0) {
            RaiseCreateError(decision_.location.shownPath, failure);
        }
    }
    AwaitWriteback(fd);
    if (Calls().fsync(fd) != 0) {
        RaiseWriteError();
    }
    MoveIntoPlace();
}

// An unnamed temporary vanishes with the process; once named, an interruption before the rename
// would leave it behind, and one before the directory's sync would leave the rename undurable.
// So the ending signals wait from just before the naming to the sync, or, where the naming or
// the rename fails, until the named temporary is gone again: milliseconds.
void TemporaryReplacement::MoveIntoPlace() {
    const HeldSignals held;
    const DiscardedUnlessMoved discarded(temporary_);
    const FileDescriptor onFileSystem(
        directory_.IsSyncable() ? -1 : Calls().fcntl(temporary_.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (const int failure = temporary_.NameAndClose(); failure != 0) {
        if (temporary_.IsNamed()) {
            RaiseWriteError();
        }
        RaiseCreateError(decision_.location.shownPath, failure);
    }
    if (const int failure = temporary_.MoveOver(); failure != 0) {
        RaiseCreateError(decision_.location.shownPath, failure);
    }
    if (directory_.Sync(onFileSystem.Get()) != 0) {
        RaiseWriteError();
    }
}

bool ReplaceThroughTemporary(const ReplaceDecision& decision, TextSource& text) {
    // A temporary named from its making would be left behind by an interruption at any moment,
    // so the ending signals wait from before its making; an unnamed one vanishes with the
    // process, and the signals wait only from its naming.
    std::optional<HeldSignals> held(std::in_place);
    TemporaryReplacement replacement(decision, TemporaryFile::Naming::LateWhereAllowed);
    if (!replacement.Temporary().IsNamed()) {
        held.reset();
    }
    bool unfaithful = false;
    if (const int failure = replacement.Prepare(unfaithful); failure != 0) {
        if (unfaithful) {
            return false;
        }
        RaiseCreateError(decision.location.shownPath, failure);
    }
    replacement.Complete(text);
    return true;
}

} // namespace rtl::posix
