// Telling the lead bytes of the system's ANSI code page, by which paths and the command line are
// split: the second byte of a double-byte character is never a separator or a quote, however it
// reads on its own.
#pragma once

namespace rtl::windows {

// Whether byte starts a double-byte character of the system's ANSI code page.
[[nodiscard]] bool IsAnsiLeadByte(unsigned char byte);

} // namespace rtl::windows
