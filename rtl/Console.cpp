/*
 * Gathers console lines in a fixed buffer and turns failed writes into EInOutError. WriteLine
 * opens the channel on first use, hands text and line end to Put, and lets CheckOutput raise last.
 * Put and Flush cannot throw: they leave a code in failureCode_, and while it is nonzero both do
 * nothing, so the first failure is the one reported.
 */
#include "rtl/Console.h"

#include "rtl/Convert.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <utility>

namespace rtl {

namespace {

[[nodiscard]] std::string NumberedInOutErrorMessage(std::int32_t code) {
    return "I/O error " + IntegerToText(code);
}

// The process's standard output, through StandardOutputKind and WriteStandardOutput.
class SystemOutput final : public OutputStream {
public:
    [[nodiscard]] StreamKind Kind() noexcept override { return StandardOutputKind(); }
    [[nodiscard]] std::int32_t Write(std::span<const char> bytes) noexcept override {
        return WriteStandardOutput(bytes);
    }
};

} // namespace

std::string InOutErrorMessage(std::int32_t code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return NumberedInOutErrorMessage(code);
    }
}

std::string SystemInOutErrorMessage(std::int32_t systemCode) {
    const std::int32_t tableCode = InOutTableCodeOf(systemCode);
    return tableCode != 0 ? InOutErrorMessage(tableCode) : NumberedInOutErrorMessage(systemCode);
}

void ConsoleChannel::Open() noexcept {
    opened_ = true;
    switch (stream_->Kind()) {
    case StreamKind::CharacterDevice:
        lineByLine_ = true;
        break;
    case StreamKind::Other:
        break;
    case StreamKind::Unknown:
        // The recorded code makes Put drop the line and CheckOutput raise.
        Record(UnknownStreamKindCode);
        break;
    }
}

void ConsoleChannel::Record(std::int32_t code) noexcept {
    failureCode_ = code;
    used_ = 0;
}

void ConsoleChannel::Put(std::string_view bytes) noexcept {
    // used_ is below BufferSize at the start of each pass, because a full buffer is flushed at
    // once, so room is never 0 and the loop advances. From an empty buffer, a 300-byte text goes
    // out as 128 and 128 bytes, and 44 stay held back.
    while (!bytes.empty() && failureCode_ == 0) {
        const std::size_t room = BufferSize - used_;
        const std::size_t taken = std::min(room, bytes.size());
        std::copy_n(bytes.data(), taken, buffer_.data() + used_);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == BufferSize) {
            Flush();
        }
    }
}

void ConsoleChannel::Flush() noexcept {
    if (used_ == 0 || failureCode_ != 0) {
        return;
    }
    const std::int32_t code = stream_->Write({buffer_.data(), used_});
    used_ = 0;
    if (code != 0) {
        Record(code);
    }
}

void ConsoleChannel::CheckOutput(std::uintptr_t location) {
    if (failureCode_ == 0) {
        return;
    }
    // Cleared before the throw, so that a caller who catches the error can write again. The error
    // keeps the system's code, while its message may come from the table.
    const std::int32_t code = std::exchange(failureCode_, 0);
    EInOutError error(SystemInOutErrorMessage(code), code);
    error.SetLocation(location);
    throw error;
}

void ConsoleChannel::WriteLine(std::string_view text, std::uintptr_t location) {
    if (!opened_) {
        Open();
    }
    Put(text);
    Put("\r\n");
    if (lineByLine_) {
        Flush();
    }
    CheckOutput(location);
}

ConsoleChannel& StandardOutput() noexcept {
    static SystemOutput output;
    static ConsoleChannel channel(output);
    return channel;
}

// Kept out of line: if inlined, the return address would be that of the caller's own caller.
[[gnu::noinline]] void WriteConsoleLine(std::string_view text) {
    StandardOutput().WriteLine(text, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

[[gnu::noinline]] void FlushConsoleLines() {
    ConsoleChannel& channel = StandardOutput();
    channel.Flush();
    channel.CheckOutput(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

} // namespace rtl
