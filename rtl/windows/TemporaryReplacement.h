// Replacing the file through a temporary file beside it, renamed over it once it holds the whole
// text and is on disk.
#pragma once

#include "rtl/TextSource.h"
#include "windows/FileIdentity.h"
#include "windows/TemporaryFile.h"

#include <optional>
#include <string>

namespace rtl::windows {

// Writes text to the temporary file, flushes it to disk, gives it identity's attributes and
// creation time again where an old file had them (writing sets the archive attribute), and
// renames it over destination. Raises EWriteError where text cannot be written or flushed,
// EFCreateError for destination where the attributes or the rename are refused, and whatever
// text raises; destination is then untouched.
void ReplaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                             const std::optional<FileIdentity>& identity, TextSource& text);

} // namespace rtl::windows
