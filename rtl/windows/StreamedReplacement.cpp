// The save begun before its text is complete: where the whole save would replace the file
// through a temporary, the delete-on-close temporary takes the text's pieces while they are
// made, and is moved over the file at the end where the file is still the one it was made for;
// anywhere else it gives way to the whole save, which then meets whatever stopped it.
//
// Nothing starts a written stretch on its way to the disk here: Win32 has no call for a stretch
// of a file that starts its writing without waiting for it. FlushFileBuffers writes and waits
// for the whole file, too slow per piece; FILE_FLAG_WRITE_THROUGH makes every write wait for the
// disk on the thread that keeps the pieces in order; FlushViewOfFile serves mapped views, not
// written files. Windows' cache manager writes a cached file's dirty pages on its own, a share
// of them each second (its lazy writer), so the final flush finds less left; under Wine only
// the Linux kernel's own writeback does, and the final flush writes what it left.
#include "rtl/FileReplace.h"
#include "rtl/PathText.h"
#include "windows/ExistingFile.h"
#include "windows/FileHandle.h"
#include "windows/FileIdentity.h"
#include "windows/ReplaceRule.h"
#include "windows/SystemCalls.h"
#include "windows/TemporaryFile.h"
#include "windows/TemporaryReplacement.h"
#include "windows/WidePath.h"
#include "windows/WindowsApi.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace rtl {

namespace {

using windows::FileIdentity;
using windows::OpenedFile;
using windows::Sharing;
using windows::TemporaryFile;

// Whether what stands at target now is what stood there when the replacement began: no file
// then and now, or the same file, unchanged.
[[nodiscard]] bool IsUnchanged(const OpenedFile& now, const std::optional<FileIdentity>& before) {
    if (now.failure != 0 || now.file.IsOpen() != before.has_value()) {
        return false;
    }
    if (!before) {
        return true;
    }
    const std::optional<FileIdentity> identity = windows::IdentityOf(now.file.Get());
    return identity && windows::IsSameIdentity(*identity, *before);
}

// What stays with a directory when it is moved: its volume and its index there.
struct DirectoryIdentity {
    DWORD volume = 0;
    std::uint64_t index = 0;

    bool operator==(const DirectoryIdentity&) const = default;
};

// The identity of the directory that holds the file at path; none where it cannot be asked.
[[nodiscard]] std::optional<DirectoryIdentity> DirectoryIdentityOf(const std::wstring& path) {
    const std::wstring directory(DirectoryOf(std::wstring_view(path)));
    // No access but to its attributes, shared every way: it keeps nobody from the directory.
    const windows::FileHandle opened(windows::Calls().createFileW(
        directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!opened.IsOpen() ||
        windows::Calls().getFileInformationByHandle(opened.Get(), &information) == FALSE) {
        return std::nullopt;
    }
    return DirectoryIdentity{.volume = information.dwVolumeSerialNumber,
                             .index = (std::uint64_t{information.nFileIndexHigh} << 32U) |
                                      information.nFileIndexLow};
}

// Holds a lock exclusively for its scope.
class Exclusive {
public:
    explicit Exclusive(SRWLOCK& lock) noexcept : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
    ~Exclusive() { ::ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK& lock_;
};

// Closes the temporary file, or removes it where it was not moved, on leaving the scope.
class Closing {
public:
    explicit Closing(std::optional<TemporaryFile>& temporary) noexcept : temporary_(temporary) {}
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    ~Closing() { temporary_.reset(); }

private:
    std::optional<TemporaryFile>& temporary_;
};

// The text so far in a delete-on-close temporary, which vanishes with the process until it is
// moved.
class BegunReplacement final : public StreamedReplacement {
public:
    BegunReplacement(std::wstring target, std::optional<FileIdentity> identity)
        : target_(std::move(target)), identity_(std::move(identity)) {}

    // Makes the temporary and gives it the old file's identity, as the whole save would; false
    // where either fails.
    [[nodiscard]] bool Begin() {
        directory_ = DirectoryIdentityOf(Destination());
        if (!directory_) {
            return false;
        }
        temporary_.emplace(Destination());
        taking_ = windows::PrepareStandIn(*temporary_, identity_);
        return taking_;
    }

    [[nodiscard]] bool IsTaking() const noexcept override { return taking_; }
    [[nodiscard]] std::uint64_t LinesTaken() const noexcept override { return lines_; }
    [[nodiscard]] std::uint64_t BytesTaken() const noexcept override { return bytes_; }

    void Append(std::span<const char> piece, std::size_t lines) noexcept override {
        const Exclusive exclusive(lock_);
        if (!taking_) {
            return;
        }
        if (windows::WriteAll(temporary_->Handle(), piece) != 0) {
            Drop();
            return;
        }
        bytes_ += piece.size();
        lines_ += lines;
    }

    // May come from another thread than the pieces, while one is written: it waits for that
    // write, then gives the disk's room back at once, as a failed piece does.
    void Abandon() noexcept override {
        const Exclusive exclusive(lock_);
        Drop();
    }

    bool Finish(TextSource& rest) override;

private:
    [[nodiscard]] const std::wstring& Destination() const noexcept {
        return identity_ ? identity_->finalPath : target_;
    }

    // Gives the disk's room back at once: the whole save that follows may need it.
    void Drop() noexcept {
        taking_ = false;
        temporary_.reset();
    }

    const std::wstring target_;
    const std::optional<FileIdentity> identity_;
    std::optional<DirectoryIdentity> directory_; // the one the temporary stands in
    std::optional<TemporaryFile> temporary_;
    SRWLOCK lock_ = SRWLOCK_INIT; // the temporary's writes against its dropping
    std::atomic<bool> taking_ = false;
    std::uint64_t lines_ = 0;
    std::uint64_t bytes_ = 0;
};

// The file is opened as the whole save opens it, but once: where it is held, read-only or
// otherwise changed, the whole save meets that at its own moment and waits out a hold as it
// always does. It is held, as there, while the directory is asked whether it is still the one
// the temporary stands in (a directory put in the place of one moved away is not) and still
// takes a new file: where it no longer does, the whole save writes the file in place.
bool BegunReplacement::Finish(TextSource& rest) {
    if (!taking_) {
        Drop();
        return false;
    }
    OpenedFile existing = windows::OpenForOverwrite(target_, Sharing::NotWaited);
    if (!IsUnchanged(existing, identity_) || DirectoryIdentityOf(Destination()) != directory_ ||
        TemporaryFile(Destination()).Failure() != 0) {
        Drop();
        return false;
    }
    if (existing.file.IsOpen()) {
        static_cast<void>(existing.file.Close());
    }
    // Closed as the whole save closes it, when the save ends however it ends: open, it would
    // keep others from the new file.
    const Closing closing(temporary_);
    windows::ReplaceThroughTemporary(*temporary_, Destination(), identity_, rest);
    return true;
}

} // namespace

// The old file is opened, as the whole save opens it, only to read what a new file must carry
// and closed once the temporary carries it: nothing holds it while the text is made.
std::unique_ptr<StreamedReplacement> BeginReplacement(const std::string& path) {
    std::wstring target = windows::FileSystemPath(path);
    if (target.empty()) {
        return nullptr;
    }
    OpenedFile existing = windows::OpenForOverwrite(target, Sharing::NotWaited);
    if (existing.failure != 0) {
        return nullptr;
    }
    std::optional<FileIdentity> identity;
    if (existing.file.IsOpen()) {
        identity = windows::IdentityOf(existing.file.Get());
        if (!windows::IsReplaceable(identity)) {
            return nullptr;
        }
    }
    auto replacement = std::make_unique<BegunReplacement>(std::move(target), std::move(identity));
    if (!replacement->Begin()) {
        return nullptr;
    }
    if (existing.file.IsOpen()) {
        static_cast<void>(existing.file.Close());
    }
    return replacement;
}

} // namespace rtl
