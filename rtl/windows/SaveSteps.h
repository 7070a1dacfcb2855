// What every writer of the result file shares: the error of a file that cannot be created (the
// other error a save raises, the write error, is every system's, from FileErrors.h), and writing
// a text to a file and flushing it.
#pragma once

#include "rtl/FileErrors.h"
#include "rtl/TextSource.h"
#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

// Raises EFCreateError for the file shown as shownPath, with the system's text for code.
[[noreturn]] void RaiseCreateError(const std::string& shownPath, DWORD code);

// Writes text to file, each piece in order (WriteAll), then flushes it to disk. Gives false at
// the first piece or at a flush that fails, leaving the rest untaken; raises whatever text
// raises.
[[nodiscard]] bool WriteAndFlush(HANDLE file, TextSource& text);

} // namespace rtl::windows
