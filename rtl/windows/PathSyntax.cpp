// A backslash or a drive's colon separates; a forward slash, which the file system accepts too, is
// left to it, as the system's own programs leave it.
#include "rtl/PathSyntax.h"
#include "windows/AnsiLeadByte.h"

namespace rtl {

std::string_view PathSeparators() noexcept {
    return "\\:";
}

bool IsPathLeadByte(unsigned char byte) {
    return windows::IsAnsiLeadByte(byte);
}

} // namespace rtl
