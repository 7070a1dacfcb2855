// How the save writes its text: into the old file itself, or into a temporary file renamed
// over it. Both make the text durable before they end and raise the save's two errors.
#pragma once

#include "rtl/TextSource.h"
#include "windows/FileHandle.h"
#include "windows/FileIdentity.h"
#include "windows/TemporaryFile.h"

#include <optional>
#include <string>

namespace rtl::windows {

// Empties file (the old file, held without sharing) and writes text into it, flushed to disk,
// then closes it, as a plain overwrite does: an ending console event waits from the emptying to
// the close, so that an interruption leaves the old text or the whole new one. Raises
// EFCreateError for shownPath where the file cannot be emptied, EWriteError where text cannot
// be written in full, flushed or closed cleanly (part of it may then stand), and whatever text
// raises.
void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text);

// Writes text to the temporary file, flushes it to disk, gives it identity's attributes and
// creation time again where an old file had them (writing sets the archive attribute), and
// renames it over destination. Raises EWriteError where text cannot be written or flushed,
// EFCreateError for destination where the attributes or the rename are refused, and whatever
// text raises; destination is then untouched.
void ReplaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                             const std::optional<FileIdentity>& identity, TextSource& text);

} // namespace rtl::windows
