// Rule: Win32 only. Separators in paths of the system's ANSI code page, where the second byte of
// a double-byte character is never a separator, however it reads on its own.
#pragma once

#include "rtl/CommandLine.h"

#include <cstddef>
#include <string_view>

namespace rtl::windows {

// Position just after the last character of path that is one of separators, stepping by the
// characters isLeadByte makes of it; 0 when there is none.
[[nodiscard]] std::size_t EndOfLastSeparator(std::string_view path, std::string_view separators,
                                             LeadByteTest isLeadByte) noexcept;

// Whether byte starts a double-byte character of the system's ANSI code page.
[[nodiscard]] bool IsAnsiLeadByte(unsigned char byte);

} // namespace rtl::windows
