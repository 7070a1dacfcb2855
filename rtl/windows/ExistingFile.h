// What stands at the save's path, opened as a plain overwrite opens it: the file, nothing, or
// the code for which an overwrite would fail there.
#pragma once

#include "windows/FileHandle.h"
#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

// The file at a path as a plain overwrite opens it, or the code for which it cannot.
struct OpenedFile {
    FileHandle file; // not open where no file is
    DWORD failure = 0;
};

// Whether another program's short hold on the file is waited out before it counts.
enum class Sharing { WaitedOut, NotWaited };

// Opens the file at target for reading and writing without sharing, as a plain overwrite
// would: a read-only file, a directory or a file another process holds gives the code an
// overwrite would meet, before anything is written. Gives no file and no failure where none
// is. Raises nothing.
[[nodiscard]] OpenedFile OpenForOverwrite(const std::wstring& target, Sharing sharing);

} // namespace rtl::windows
