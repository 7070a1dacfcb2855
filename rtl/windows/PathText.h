// Rule: Win32 only. Paths of the system's ANSI code page, where the second byte of a double-byte
// character is never a separator, however it reads on its own.
#pragma once

namespace rtl::windows {

// Whether byte starts a double-byte character of the system's ANSI code page.
[[nodiscard]] bool IsAnsiLeadByte(unsigned char byte);

} // namespace rtl::windows
