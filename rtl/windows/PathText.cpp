// Rule: Win32 only.
#include "rtl/windows/PathText.h"
#include "rtl/windows/WindowsApi.h"

namespace rtl::windows {

std::size_t EndOfLastSeparator(std::string_view path, std::string_view separators,
                               LeadByteTest isLeadByte) noexcept {
    std::size_t end = 0;
    for (std::size_t position = 0; position < path.size();) {
        if (isLeadByte(static_cast<unsigned char>(path[position])) && position + 1 < path.size()) {
            position += 2;
            continue;
        }
        ++position;
        if (separators.find(path[position - 1]) != std::string_view::npos) {
            end = position;
        }
    }
    return end;
}

bool IsAnsiLeadByte(unsigned char byte) {
    return ::IsDBCSLeadByte(byte) != FALSE;
}

} // namespace rtl::windows
