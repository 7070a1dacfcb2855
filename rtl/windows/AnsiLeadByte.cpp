// The lead bytes of the ANSI code page, as the system tells them.
#include "windows/AnsiLeadByte.h"
#include "windows/WindowsApi.h"

namespace rtl::windows {

bool IsAnsiLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

} // namespace rtl::windows
