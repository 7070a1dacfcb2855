// Writing the file in place, where a new file could not carry what stands at its name.
#pragma once

#include "rtl/TextSource.h"
#include "windows/FileHandle.h"

#include <string>

namespace rtl::windows {

// Empties file (the old file, held without sharing) and writes text into it, flushed to disk,
// then closes it, as a plain overwrite does: an ending console event waits from the emptying to
// the close, so that an interruption leaves the old text or the whole new one. Raises
// EFCreateError for shownPath where the file cannot be emptied, EWriteError where text cannot
// be written in full, flushed or closed cleanly (part of it may then stand), and whatever text
// raises.
void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text);

} // namespace rtl::windows
