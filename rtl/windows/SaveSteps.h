// The two errors the save raises: the file cannot be created, or its text cannot be written.
#pragma once

#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

// Raises EFCreateError for the file shown as shownPath, with the system's text for code.
[[noreturn]] void RaiseCreateError(const std::string& shownPath, DWORD code);

// Raises EWriteError "Stream write error".
[[noreturn]] void RaiseWriteError();

} // namespace rtl::windows
