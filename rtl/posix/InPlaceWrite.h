// Writing the file in place, where only an overwrite keeps what stands at its name.
#pragma once

#include "rtl/TextSource.h"

#include <string>

namespace rtl::posix {

// Overwrites target with text, or creates it where it is new, as a plain overwrite would. A
// regular file is held exclusively and only then emptied, so that another run writing it in
// place at the same time fails before changing a byte; from the emptying to the close the
// ending signals wait, so that an interruption leaves the old text or the whole new one. A
// device or FIFO takes the text as it comes, shared as with any other writer. Raises
// EFCreateError naming shownPath when the file cannot be opened, held or emptied (nothing of it
// changed), EWriteError when the text cannot be written in full or made durable (part of it may
// be written), and whatever text raises.
void WriteInPlace(const std::string& target, const std::string& shownPath, TextSource& text);

} // namespace rtl::posix
