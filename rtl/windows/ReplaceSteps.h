// Rule: Win32 only. The steps of a file's replacement that the whole save and the one begun
// before its text is complete share.
#pragma once

#include "rtl/TextSource.h"
#include "windows/FileHandle.h"
#include "windows/FileIdentity.h"
#include "windows/TemporaryFile.h"
#include "windows/WindowsApi.h"

#include <optional>
#include <string>

namespace rtl::windows {

[[noreturn]] void RaiseCreateError(const std::string& shownPath, DWORD code);
[[noreturn]] void RaiseWriteError();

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
// is.
[[nodiscard]] OpenedFile OpenForOverwrite(const std::wstring& target, Sharing sharing);

// Writes text to the temporary file, makes it durable, gives it identity's attributes and
// creation time where an old file had them, and renames it over destination. Raises
// EWriteError or EFCreateError as the step that fails calls for.
void PlaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                           const std::optional<FileIdentity>& identity, TextSource& text);

// Whether a file whose identity is given (none for no file) is replaced through a temporary
// file: one name only, and an identity the new file can carry.
[[nodiscard]] bool IsReplaceable(const std::optional<FileIdentity>& identity);

} // namespace rtl::windows
