// Rule: Win32 only.
#include "windows/PathText.h"
#include "windows/WindowsApi.h"

namespace rtl::windows {

bool IsAnsiLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

} // namespace rtl::windows
