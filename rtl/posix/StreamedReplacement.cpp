// The replacement begun while the text is still being made: the pieces so far in an unnamed
// temporary that vanishes with the process, moved over the file at the end only where the file
// is still what it was when the replacement began.
#include "posix/ReplaceDecision.h"
#include "posix/SystemCalls.h"
#include "posix/TemporaryReplacement.h"
#include "rtl/FileReplace.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <utility>

namespace rtl {

namespace {

using posix::ReplaceDecision;
using posix::TemporaryFile;

// Starts a written stretch on its way to the disk at once, so that the final sync finds little
// left to write; where the system cannot, the sync writes it all, as without.
void StartWriteback(int fd, std::uint64_t offset, std::size_t size) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
    static_cast<void>(posix::Calls().sync_file_range(
        fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE));
#else
    static_cast<void>(fd);
    static_cast<void>(offset);
    static_cast<void>(size);
#endif
}

// The text so far in an unnamed temporary, which vanishes with the process until it is moved.
class BegunReplacement final : public StreamedReplacement {
public:
    BegunReplacement(std::string path, ReplaceDecision decision)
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
        const std::scoped_lock exclusive(lock_);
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

    // May come from another thread than the pieces, while one is written: it waits for that
    // write, then gives the disk's room back at once, as a failed piece does.
    void Abandon() noexcept override {
        const std::scoped_lock exclusive(lock_);
        Drop();
    }

    // The file and the directory that holds it must both be the ones the temporary was made
    // for: a rename in a directory moved away would put the text where the path no longer leads.
    bool Finish(TextSource& rest) override {
        const ReplaceDecision now = posix::DecideReplacement(path_);
        if (!taking_ || !posix::IsSameReplacement(decision_, now) ||
            !replacement_.IsMadeIn(now.location.directory)) {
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
    posix::TemporaryReplacement replacement_;
    std::mutex lock_; // the temporary's writes against its dropping
    std::atomic<bool> taking_ = false;
    std::uint64_t lines_ = 0;
    std::uint64_t bytes_ = 0;
};

} // namespace

std::unique_ptr<StreamedReplacement> BeginReplacement(const std::string& path) {
    ReplaceDecision decision = posix::DecideReplacement(path);
    if (decision.refusal != 0 || !decision.replaceable) {
        return nullptr;
    }
    auto replacement = std::make_unique<BegunReplacement>(path, std::move(decision));
    if (!replacement->Begin()) {
        return nullptr;
    }
    return replacement;
}

} // namespace rtl
