// Rule: POSIX only. Replacing a file through a temporary file and rename(2) where that gives a
// faithful copy, writing it in place where only an overwrite would; the temporary may take its
// text while the text is still being made.
#include "rtl/FileReplace.h"
#include "posix/ExtendedAttributes.h"
#include "posix/HeldSignals.h"
#include "posix/ReplaceDecision.h"
#include "posix/SystemCalls.h"
#include "posix/TemporaryFile.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "rtl/PathText.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rtl {

namespace {

constexpr mode_t NewFileMode = 0666;

using posix::ReplaceDecision;
using posix::TemporaryFile;

[[noreturn]] void RaiseCreateError(const std::string& shownPath, int code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, std::strerror(code)));
}

[[noreturn]] void RaiseWriteError() {
    Raise<EWriteError>("Stream write error");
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
// Gives the descriptor, or -1 with failure set to the errno.
int OpenDirectory(const std::string& path, bool& syncable, int& failure) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncable = fd >= 0;
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
        fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
    failure = fd < 0 ? errno : 0;
    return fd;
}

// The directory that receives the new file.
class Directory {
public:
    explicit Directory(const std::string& path) : fd_(OpenDirectory(path, syncable_, failure_)) {}

    [[nodiscard]] int Get() const noexcept { return fd_.Get(); }

    // 0, or the errno for which it could not be opened.
    [[nodiscard]] int OpenFailure() const noexcept { return failure_; }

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
    int failure_ = 0;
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
    if (::fstat(fd, &status) != 0) {
        return;
    }
    for (off_t offset = 0; offset < status.st_size; offset += WritebackStretch) {
        if (::sync_file_range(fd, offset, WritebackStretch, Flags) != 0) {
            return;
        }
    }
#else
    static_cast<void>(fd);
#endif
}

// The temporary file that takes the new text beside the target, given what the new file must
// carry before its text.
class Replacement {
public:
    // Makes the temporary in the decided directory, named from the start where naming says
    // so or no unnamed file can be had; Failure() tells what failed.
    Replacement(const ReplaceDecision& decision, TemporaryFile::Naming naming)
        : decision_(decision), directory_(decision.directory), name_(FileNameOf(decision.target)),
          temporary_(directory_.Get(), name_.c_str(), naming,
                     decision.carried ? TemporaryFile::OwnerOnly : NewFileMode) {}

    // 0 once the temporary is made and owned as the old file; otherwise the errno for which it
    // is not, with unfaithful set where only its attributes could not be given (the file is
    // then to be written in place).
    [[nodiscard]] int Prepare(bool& unfaithful) {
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
        if (posix::Calls().fchown(temporary_.Descriptor(), old.st_uid, old.st_gid) != 0) {
            return errno;
        }
        // Tried before the text is taken, so that an overwrite can still keep them.
        if (const int failure = posix::WriteExtendedAttributes(temporary_.Descriptor(),
                                                               decision_.carried->attributes);
            failure != 0) {
            unfaithful = true;
            return failure;
        }
        return 0;
    }

    [[nodiscard]] TemporaryFile& Temporary() noexcept { return temporary_; }

    // Writes rest after what the temporary holds, gives it the old file's mode, makes it
    // durable and moves it over the target. Raises EWriteError or EFCreateError as the step
    // that fails calls for.
    void Complete(TextSource& rest);

private:
    void MoveIntoPlace();

    const ReplaceDecision& decision_;
    const Directory directory_;
    const std::string name_;
    TemporaryFile temporary_;
};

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

// A failure leaves nothing behind at once, also where the replacement was begun long before.
void Replacement::Complete(TextSource& rest) {
    const DiscardedUnlessMoved discarded(temporary_);
    const int fd = temporary_.Descriptor();
    if (!WritePieces(fd, rest)) {
        RaiseWriteError();
    }
    if (decision_.carried) {
        if (const int failure =
                CarryMode(decision_.carried->status, decision_.carried->attributes, fd);
            failure != 0) {
            RaiseCreateError(decision_.shownPath, failure);
        }
    }
    AwaitWriteback(fd);
    if (posix::Calls().fsync(fd) != 0) {
        RaiseWriteError();
    }
    MoveIntoPlace();
}

// From the naming to the directory's sync, an interruption would leave a named temporary
// behind or the rename undurable, so the ending signals wait for it: milliseconds.
void Replacement::MoveIntoPlace() {
    const posix::HeldSignals held;
    const Descriptor onFileSystem(
        directory_.IsSyncable() ? -1 : ::fcntl(temporary_.Descriptor(), F_DUPFD_CLOEXEC, 0));
    if (const int failure = temporary_.NameAndClose(); failure != 0) {
        if (temporary_.IsNamed()) {
            RaiseWriteError();
        }
        RaiseCreateError(decision_.shownPath, failure);
    }
    if (const int failure = temporary_.MoveOver(); failure != 0) {
        RaiseCreateError(decision_.shownPath, failure);
    }
    if (directory_.Sync(onFileSystem.Get()) != 0) {
        RaiseWriteError();
    }
}

// Replaces the decided target through a temporary file. Gives false, with nothing left behind
// and nothing taken from text, when the new file cannot be given the existing one's attributes.
bool ReplaceThroughTemporary(const ReplaceDecision& decision, TextSource& text) {
    // A temporary that has a name from its making would be left behind by an interruption, so
    // the ending signals wait from before its making; an unnamed one vanishes with the process.
    std::optional<posix::HeldSignals> held(std::in_place);
    Replacement replacement(decision, TemporaryFile::Naming::LateWhereAllowed);
    if (!replacement.Temporary().IsNamed()) {
        held.reset();
    }
    bool unfaithful = false;
    if (const int failure = replacement.Prepare(unfaithful); failure != 0) {
        if (unfaithful) {
            return false;
        }
        RaiseCreateError(decision.shownPath, failure);
    }
    replacement.Complete(text);
    return true;
}

// A regular file is held exclusively, then emptied: another run writing it in place at the same
// time fails before changing a byte, rather than mixing its text into this one's. From the
// emptying to the close the ending signals wait, so that an interruption leaves the old text or
// the whole new one. A device or FIFO takes the text as it comes, shared as with any other
// writer, and a signal ends a writer that waits for its reader.
[[nodiscard]] int TakeForWriting(int fd, std::optional<posix::HeldSignals>& held) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return 0;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno;
    }
    held.emplace();
    return ::ftruncate(fd, 0) == 0 ? 0 : errno;
}

// Overwrites target, or creates it where it is new, held from its opening to its closing.
void WriteInPlace(const std::string& target, const std::string& shownPath, TextSource& text) {
    std::optional<posix::HeldSignals> held;
    Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, NewFileMode));
    if (file.Get() < 0) {
        RaiseCreateError(shownPath, errno);
    }
    if (const int failure = TakeForWriting(file.Get(), held); failure != 0) {
        RaiseCreateError(shownPath, failure);
    }
    if (!WritePieces(file.Get(), text) || !Flush(file.Get()) || file.Close() != 0) {
        RaiseWriteError();
    }
}

// Starts a written stretch on its way to the disk at once, so that the final sync finds little
// left to write; where the system cannot, the sync writes it all, as without.
void StartWriteback(int fd, std::uint64_t offset, std::size_t size) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
    static_cast<void>(::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                                        SYNC_FILE_RANGE_WRITE));
#else
    static_cast<void>(fd);
    static_cast<void>(offset);
    static_cast<void>(size);
#endif
}

// The text so far in an unnamed temporary, which vanishes with the process until it is moved.
class UnnamedReplacement final : public StreamedReplacement {
public:
    UnnamedReplacement(std::string path, ReplaceDecision decision)
        : path_(std::move(path)), decision_(std::move(decision)),
          replacement_(decision_, TemporaryFile::Naming::UnnamedOnly) {}

    // Whether the temporary is made and carries what the old file does.
    [[nodiscard]] bool Begin() {
        bool unfaithful = false;
        taking_ = replacement_.Prepare(unfaithful) == 0;
        return taking_;
    }

    [[nodiscard]] bool IsTaking() const noexcept override { return taking_; }
    [[nodiscard]] std::uint64_t LinesTaken() const noexcept override { return lines_; }
    [[nodiscard]] std::uint64_t BytesTaken() const noexcept override { return bytes_; }

    void Append(std::span<const char> piece, std::size_t lines) noexcept override {
        if (!taking_) {
            return;
        }
        const int fd = replacement_.Temporary().Descriptor();
        if (posix::WriteAll(fd, piece) != 0) {
            Drop();
            return;
        }
        StartWriteback(fd, bytes_, piece.size());
        bytes_ += piece.size();
        lines_ += lines;
    }

    void Abandon() noexcept override { taking_ = false; }

    bool Finish(TextSource& rest) override {
        if (!taking_ || !posix::IsSameReplacement(decision_, posix::DecideReplacement(path_))) {
            Drop();
            return false;
        }
        replacement_.Complete(rest);
        return true;
    }

private:
    // Gives the disk's room back at once: the whole save that follows may need it.
    void Drop() noexcept {
        taking_ = false;
        replacement_.Temporary().Discard();
    }

    const std::string path_;
    const ReplaceDecision decision_;
    Replacement replacement_;
    std::atomic<bool> taking_ = false;
    std::uint64_t lines_ = 0;
    std::uint64_t bytes_ = 0;
};

} // namespace

void ReplaceFileContent(const std::string& path, TextSource& text) {
    const ReplaceDecision decision = posix::DecideReplacement(path);
    if (decision.refusal != 0) {
        RaiseCreateError(decision.shownPath, decision.refusal);
    }
    if (decision.replaceable && ReplaceThroughTemporary(decision, text)) {
        return;
    }
    WriteInPlace(decision.target, decision.shownPath, text);
}

std::unique_ptr<StreamedReplacement> BeginReplacement(const std::string& path) {
    ReplaceDecision decision = posix::DecideReplacement(path);
    if (decision.refusal != 0 || !decision.replaceable) {
        return nullptr;
    }
    auto replacement = std::make_unique<UnnamedReplacement>(path, std::move(decision));
    if (!replacement->Begin()) {
        return nullptr;
    }
    return replacement;
}

} // namespace rtl
