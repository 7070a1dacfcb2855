// Splitting a path at its last separator, in a code page whose double-byte characters may hold
// a byte that reads as a separator on its own.
#pragma once

#include "rtl/LeadByteTest.h"

#include <cstddef>
#include <string_view>

namespace rtl {

// Position just after the last character of path that is one of separators, stepping by the
// characters isLeadByte makes of it (the second byte of a double-byte character is never a
// separator); 0 when there is none.
[[nodiscard]] std::size_t EndOfLastSeparator(std::string_view path, std::string_view separators,
                                             LeadByteTest isLeadByte = NoLeadBytes) noexcept;

// The part of path up to and including its last separator, empty when it has none.
[[nodiscard]] std::string_view DirectoryPart(std::string_view path, std::string_view separators,
                                             LeadByteTest isLeadByte = NoLeadBytes) noexcept;

// The part of path after its last separator, the whole path when it has none.
[[nodiscard]] std::string_view NamePart(std::string_view path, std::string_view separators,
                                        LeadByteTest isLeadByte = NoLeadBytes) noexcept;

} // namespace rtl
