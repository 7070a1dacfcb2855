// What every writer of the result file shares: the error of a file that cannot be created (the
// other error a save raises, the write error, is every system's, from FileErrors.h).
#pragma once

#include "rtl/FileErrors.h"
#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

// Raises EFCreateError for the file shown as shownPath, with the system's text for code.
[[noreturn]] void RaiseCreateError(const std::string& shownPath, DWORD code);

} // namespace rtl::windows
