// Replacing a file's whole content safely. Implemented once per system.
#pragma once

#include "rtl/TextSource.h"

#include <string>

namespace rtl {

// Makes the file at path hold exactly text (its pieces in order, asked for one at a time): the text
// goes to a new temporary file in the same directory, is flushed to disk and then moved over path,
// so that a failure leaves an existing file exactly as it was and no half-written file behind. The
// new file keeps the existing one's permissions; a symbolic link at path keeps pointing to the
// replaced file. Raises EFCreateError when the file cannot be created (the message names the
// absolute path and the system's reason) and EWriteError "Stream write error" when the text
// cannot be written in full.
void ReplaceFile(const std::string& path, TextSource& text);

} // namespace rtl
