// Rule: Win32 only. The system calls whose failures the layer must survive, behind one table
// that tests replace to inject partial writes and errors.
#pragma once

#include "windows/WindowsApi.h"

#include <span>

namespace rtl::windows {

// Each entry is the real call unless a test puts another in its place.
struct SystemCalls {
    decltype(&::WriteFile) writeFile = ::WriteFile;
    decltype(&::FlushFileBuffers) flushFileBuffers = ::FlushFileBuffers;
    // Opens the old file and makes the temporary one.
    decltype(&::CreateFileW) createFileW = ::CreateFileW;
    // Marks the temporary file to vanish on closing, gives it the old file's attributes and
    // creation time, and renames it over the old file (FileRenameInfo).
    decltype(&::SetFileInformationByHandle) setFileInformationByHandle =
        ::SetFileInformationByHandle;
    decltype(&::SetKernelObjectSecurity) setKernelObjectSecurity = ::SetKernelObjectSecurity;
};

// The table in use; the real calls unless a test has replaced them.
[[nodiscard]] SystemCalls& Calls() noexcept;

// Writes all of bytes to file, in pieces a single WriteFile can take, resuming after partial
// writes. Gives 0 or the system's error code of the write that failed (ERROR_WRITE_FAULT for a
// write that moved nothing).
[[nodiscard]] DWORD WriteAll(HANDLE file, std::span<const char> bytes) noexcept;

} // namespace rtl::windows
