// How text of a double-byte code page is stepped through: the test that tells a character's
// first byte, shared by the command-line and path splitting.
#pragma once

namespace rtl {

// Tells whether a byte starts a double-byte character of the system's code page.
using LeadByteTest = bool (*)(unsigned char byte);

// Never a lead byte: a single-byte code page.
[[nodiscard]] inline bool NoLeadBytes(unsigned char /*byte*/) {
    return false;
}

} // namespace rtl
