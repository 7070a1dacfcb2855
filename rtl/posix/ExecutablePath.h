// Where the running executable lies, also when the system's own record of it cannot be read.
#pragma once

#include <span>
#include <string_view>

namespace rtl::posix {

// What the process was started as: the file name the system executed (AT_EXECFN), or the
// program's name in arguments where the system does not tell it. Empty when neither is known.
[[nodiscard]] std::string_view StartedAs(std::span<char*> arguments) noexcept;

// The full path of the running executable, held in storage: the system's record
// (/proc/self/exe) when it can be read, otherwise FindStartedAs of startedAs. Never fails.
[[nodiscard]] std::string_view LocateExecutable(std::string_view startedAs,
                                                std::span<char> storage) noexcept;

// The executable a process was started as, held in storage with its symbolic links resolved:
// startedAs made absolute against the current directory, a bare name too, since the system
// executes one from there and searches no PATH. When no directory for it can be found (the
// current directory is unknown or too long to tell) the result is startedAs itself, cut to
// storage's size. Never fails.
[[nodiscard]] std::string_view FindStartedAs(std::string_view startedAs,
                                             std::span<char> storage) noexcept;

} // namespace rtl::posix
