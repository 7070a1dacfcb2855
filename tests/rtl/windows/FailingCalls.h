// System calls that fail in the ways the layer must survive, for tests to put in the table of
// rtl/windows/SystemCalls.h. They are functions, not lambdas: the table holds WINAPI pointers,
// and a lambda converts to a pointer of the default calling convention only, which differs from
// WINAPI on 32-bit Windows.
#pragma once

#include "windows/WindowsApi.h"

// A write that reports success and moves nothing.
inline BOOL WINAPI WritesNothing(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    return TRUE;
}

// A flush that fails with a device error.
inline BOOL WINAPI FlushFails(HANDLE) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

// A path the system cannot make absolute.
inline DWORD WINAPI FullPathRefused(LPCWSTR, DWORD, LPWSTR, LPWSTR*) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
}

// A file whose path after links cannot be read.
inline DWORD WINAPI FinalPathUnreadable(HANDLE, LPWSTR, DWORD, DWORD) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
}

// A temporary file that the system will not remove by name.
inline BOOL WINAPI RemovalRefused(LPCWSTR) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
