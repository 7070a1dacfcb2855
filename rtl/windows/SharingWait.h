// Waiting out another program's short hold on a file.
#pragma once

#include "windows/WindowsApi.h"

namespace rtl::windows {

// Another run saving at the same moment holds the file for a few milliseconds: a sharing
// violation is waited out for about a second before it counts.
inline constexpr ULONGLONG SharingWait = 1000;
inline constexpr DWORD SharingPause = 10;

// Gives what operation (0 or a system error code) gives once it meets no sharing violation
// (nor the code conflict, which another program's hold can also give), or after about a
// second of them.
template <class Operation>
DWORD WaitingOutSharing(Operation operation, DWORD conflict = ERROR_SHARING_VIOLATION) {
    const ULONGLONG start = ::GetTickCount64();
    DWORD code = operation();
    while ((code == ERROR_SHARING_VIOLATION || code == conflict) &&
           ::GetTickCount64() - start < SharingWait) {
        ::Sleep(SharingPause);
        code = operation();
    }
    return code;
}

} // namespace rtl::windows
