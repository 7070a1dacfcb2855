// What every writer of the result file shares: the mode of a new file, the two errors a save
// raises (the write error is every system's, from FileErrors.h), and writing a text's pieces to
// a descriptor.
#pragma once

#include "rtl/FileErrors.h"
#include "rtl/TextSource.h"

#include <string>
#include <sys/types.h>

namespace rtl::posix {

// A new file's mode as a plain create asks for it, before the umask or the directory's default
// access control list.
inline constexpr mode_t NewFileMode = 0666;

// Raises EFCreateError naming shownPath and the system's text for code.
[[noreturn]] void RaiseCreateError(const std::string& shownPath, int code);

// Writes text to fd, each piece in order (WriteAll). Gives false at the first piece that fails,
// leaving the rest untaken; raises whatever text raises.
[[nodiscard]] bool WritePieces(int fd, TextSource& text);

} // namespace rtl::posix
