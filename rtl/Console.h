// Console lines on standard output, through a small buffer.
#pragma once

#include "rtl/StandardStreams.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rtl {

// The message of an input/output error code.
[[nodiscard]] std::string InOutErrorMessage(std::int32_t code);

// The message of a console write that failed with the system's error code: the table's name
// where the system's code means what that name says, otherwise "I/O error <code>".
[[nodiscard]] std::string SystemInOutErrorMessage(std::int32_t systemCode);

// Where a console channel's bytes go: the process's standard output, or what a test puts in
// its place.
class OutputStream {
public:
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // The stream's kind. Never fails; a missing stream is Unknown.
    [[nodiscard]] virtual StreamKind Kind() noexcept = 0;

    // Writes all of bytes. Gives 0, or the system's error code of the write that failed.
    [[nodiscard]] virtual std::int32_t Write(std::span<const char> bytes) noexcept = 0;

protected:
    OutputStream() = default;
    ~OutputStream() = default;
};

// Standard output as the run writes it: text goes through a 128-byte buffer, written out when
// full, and after every line on a character device. A failure is recorded, the text held back
// is dropped, and the output test turns the recorded code into an EInOutError.
class ConsoleChannel {
public:
    static constexpr std::size_t BufferSize = 128;

    // A channel to stream, which must outlive it; opened with its first line.
    explicit ConsoleChannel(OutputStream& stream) noexcept : stream_(&stream) {}

    // Appends text and CR LF, then runs the output test, raising EInOutError at location when
    // the stream is missing or a write failed.
    void WriteLine(std::string_view text, std::uintptr_t location);

    // Writes out the text held back; a failure is recorded for the output test.
    void Flush() noexcept;

    // Raises EInOutError for a recorded failure code, and clears it. The error's location is
    // the given one.
    void CheckOutput(std::uintptr_t location);

private:
    void Open() noexcept;
    void Put(std::string_view bytes) noexcept;
    void Record(std::int32_t code) noexcept;

    OutputStream* stream_;
    std::array<char, BufferSize> buffer_{};
    std::size_t used_ = 0;
    bool opened_ = false;
    bool lineByLine_ = false;
    std::int32_t failureCode_ = 0;
};

// The process's one standard-output channel, opened with its first line.
[[nodiscard]] ConsoleChannel& StandardOutput() noexcept;

// Writes text as one console line of standard output. Raises EInOutError, located at the
// caller's code right after the call, when standard output is missing or fails.
void WriteConsoleLine(std::string_view text);

// Writes out the console lines held back now rather than at the process's end, where a failure
// would go unreported. Raises EInOutError, located at the caller's code right after the call,
// when that write fails.
void FlushConsoleLines();

} // namespace rtl
