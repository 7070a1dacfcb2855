// The process's standard output and standard error at the level of the operating system.
// Implemented once per system.
#pragma once

#include <cstdint>
#include <span>

namespace rtl {

enum class StreamKind {
    CharacterDevice, // a terminal or a device such as the null device: flushed line by line
    Other,           // a file or a pipe: written in full buffers
    Unknown,         // missing, or its type cannot be determined
};

// Code of the failure to determine the kind of standard output.
inline constexpr std::int32_t UnknownStreamKindCode = 105;

// The code in the input/output error table whose name says what the system's error code of a
// console write means, or 0 when no name there does. Never fails.
[[nodiscard]] std::int32_t InOutTableCodeOf(std::int32_t systemCode) noexcept;

// The kind of standard output. Never fails; a missing stream is Unknown.
[[nodiscard]] StreamKind StandardOutputKind() noexcept;

// Writes all of bytes to standard output, resuming after interruptions and partial writes.
// Gives 0, or the system's error code of the write that failed.
[[nodiscard]] std::int32_t WriteStandardOutput(std::span<const char> bytes) noexcept;

// Writes bytes to standard error once; the outcome is deliberately not reported, since there
// is nowhere left to report it. Does nothing when standard error is missing.
void WriteStandardError(std::span<const char> bytes) noexcept;

// Converts text in place from the program's code page to the console's, keeping its length.
void ConvertToConsoleCodePage(std::span<char> text) noexcept;

} // namespace rtl
