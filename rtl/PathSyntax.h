// How this system spells a path: the characters that end its directory part, and the code
// page's double-byte characters, whose second byte is never one of them. Implemented once per
// system.
#pragma once

#include <string_view>

namespace rtl {

// The characters after which a path's file name begins; all of them ASCII.
[[nodiscard]] std::string_view PathSeparators() noexcept;

// Whether byte starts a double-byte character of the code page that paths are given in.
[[nodiscard]] bool IsPathLeadByte(unsigned char byte);

} // namespace rtl
