// The system calls of the run-time layer whose failures it must survive, behind one table that
// tests replace to inject partial writes and errors: every call of the save that asks or changes
// a file, a handle or a path is here. What the save calls directly only computes (text
// conversions, the parts of a security descriptor, an error's text), seeds the temporary's
// name, or keeps time, locks and the console's handler.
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
    // Makes a path absolute.
    decltype(&::GetFullPathNameW) getFullPathNameW = ::GetFullPathNameW;
    // These four read what a file is: its attributes, volume, index and link count; its
    // attributes and creation time; its path after links; its owner and DACL.
    decltype(&::GetFileInformationByHandle) getFileInformationByHandle =
        ::GetFileInformationByHandle;
    decltype(&::GetFileInformationByHandleEx) getFileInformationByHandleEx =
        ::GetFileInformationByHandleEx;
    decltype(&::GetFinalPathNameByHandleW) getFinalPathNameByHandleW = ::GetFinalPathNameByHandleW;
    decltype(&::GetKernelObjectSecurity) getKernelObjectSecurity = ::GetKernelObjectSecurity;
    // These two empty a file that is written in place.
    decltype(&::SetFilePointerEx) setFilePointerEx = ::SetFilePointerEx;
    decltype(&::SetEndOfFile) setEndOfFile = ::SetEndOfFile;
    // Closes a file; removes a temporary file by name.
    decltype(&::CloseHandle) closeHandle = ::CloseHandle;
    decltype(&::DeleteFileW) deleteFileW = ::DeleteFileW;
};

// The table in use; the real calls unless a test has replaced them.
[[nodiscard]] SystemCalls& Calls() noexcept;

// Writes all of bytes to file, in pieces a single WriteFile can take, resuming after partial
// writes. Gives 0 or the system's error code of the write that failed (ERROR_WRITE_FAULT for a
// write that moved nothing).
[[nodiscard]] DWORD WriteAll(HANDLE file, std::span<const char> bytes) noexcept;

} // namespace rtl::windows
