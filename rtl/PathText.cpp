#include "rtl/PathText.h"

namespace rtl {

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

std::string_view DirectoryPart(std::string_view path, std::string_view separators,
                               LeadByteTest isLeadByte) noexcept {
    return path.substr(0, EndOfLastSeparator(path, separators, isLeadByte));
}

std::string_view NamePart(std::string_view path, std::string_view separators,
                          LeadByteTest isLeadByte) noexcept {
    return path.substr(EndOfLastSeparator(path, separators, isLeadByte));
}

} // namespace rtl
