// Replacing a file's whole content safely. Implemented once per system.
#pragma once

#include "rtl/TextSource.h"

#include <string>

namespace rtl {

// Makes the file at path hold exactly text (its pieces in order, asked for one at a time). Where
// a new file can stand in faithfully for what is there (the system decides which, before
// anything is created), the text goes to a new temporary file in the same directory, is flushed
// to disk and then moved over path, so that a failure, including one raised by text, leaves an
// existing file exactly as it was and no temporary file behind; the new file keeps the
// existing one's permissions. Anything else that an overwrite accepts is written in place, and
// a failure midway then leaves part of the text, as an overwrite does. A symbolic link at path
// keeps pointing to the file it names; a relative path is taken from the current directory,
// and refused when that cannot be told. Raises EFCreateError when the file cannot be created or
// opened (the message names the absolute path and the system's reason), EWriteError "Stream
// write error" when the text cannot be written in full or made durable, and whatever text
// raises.
void ReplaceFileContent(const std::string& path, TextSource& text);

} // namespace rtl
