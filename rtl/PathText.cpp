/*
 * Splits paths at their last separator into views of the caller's text. Byte paths are scanned
 * from the start, since only that tells a double-byte character's second byte from a separator;
 * wide paths are searched from the end.
 */
#include "rtl/PathText.h"
#include "rtl/PathSyntax.h"

#include <algorithm>

namespace rtl {

namespace {

[[nodiscard]] std::size_t EndOfDirectory(std::string_view path) noexcept {
    return EndOfLastSeparator(path, PathSeparators(), IsPathLeadByte);
}

[[nodiscard]] bool IsSeparator(wchar_t unit) noexcept {
    constexpr wchar_t FirstBeyondAscii = 0x80;
    // The range test must come first: narrowing 0x012F to char would leave 0x2F, a slash.
    return unit < FirstBeyondAscii &&
           PathSeparators().find(static_cast<char>(unit)) != std::string_view::npos;
}

} // namespace

std::size_t EndOfLastSeparator(std::string_view path, std::string_view separators,
                               LeadByteTest isLeadByte) noexcept {
    std::size_t end = 0;
    for (std::size_t position = 0; position < path.size();) {
        // A lead byte at the very end has no partner and counts as a single byte.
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

std::string_view DirectoryOf(std::string_view path) noexcept {
    return path.substr(0, EndOfDirectory(path));
}

std::wstring_view DirectoryOf(std::wstring_view path) noexcept {
    const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    return path.substr(0, static_cast<std::size_t>(path.rend() - last));
}

std::string_view FileNameOf(std::string_view path) noexcept {
    return path.substr(EndOfDirectory(path));
}

} // namespace rtl
