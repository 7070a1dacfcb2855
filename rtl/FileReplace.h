// Replacing a file's whole content safely. Implemented once per system.
#pragma once

#include <span>
#include <string>

namespace rtl {

// Makes the file at path hold exactly text (its pieces in order): the text goes to a new
// temporary file in the same directory, is flushed to disk and then moved over path, so that a
// failure leaves an existing file exactly as it was and no half-written file behind. The new
// file keeps the existing one's permissions; a symbolic link at path keeps pointing to the
// replaced file. Raises EFCreateError when the file cannot be created (the message names the
// absolute path and the system's reason) and EWriteError "Stream write error" when the text
// cannot be written in full.
void ReplaceFile(const std::string& path, std::span<const std::span<const char>> text);

} // namespace rtl
