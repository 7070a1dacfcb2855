// Rule: Win32 only.
#include "rtl/windows/PathText.h"
#include "rtl/windows/WindowsApi.h"

namespace rtl::windows {

bool IsAnsiLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

} // namespace rtl::windows
