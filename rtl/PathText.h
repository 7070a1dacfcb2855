// Splitting a path at its last separator, in a code page whose double-byte characters may hold
// a byte that reads as a separator on its own.
#pragma once

#include "rtl/LeadBytes.h"

#include <cstddef>
#include <string_view>

namespace rtl {

// Position just after the last character of path that is one of separators, stepping by the
// characters isLeadByte makes of it (the second byte of a double-byte character is never a
// separator); 0 when there is none.
[[nodiscard]] std::size_t EndOfLastSeparator(std::string_view path, std::string_view separators,
                                             LeadByteTest isLeadByte = NoLeadBytes) noexcept;

// The part of path up to and including its last separator of this system (PathSyntax.h);
// empty when it has none. Raises nothing.
[[nodiscard]] std::string_view DirectoryOf(std::string_view path) noexcept;

// The same for a path in UTF-16, whose units never hide a separator.
[[nodiscard]] std::wstring_view DirectoryOf(std::wstring_view path) noexcept;

// The part of path after its last separator of this system; the whole path when it has none.
[[nodiscard]] std::string_view FileNameOf(std::string_view path) noexcept;

} // namespace rtl
