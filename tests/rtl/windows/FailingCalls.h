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
