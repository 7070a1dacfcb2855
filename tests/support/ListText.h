// A string list's text for a test to read, rendered through the cursor that saving uses.
#pragma once

#include "rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The list's text from its line firstLine on as its cursor gives it in buffers of bufferSize
// bytes, joined. It stops where the cursor gives nothing, so a numbered line longer than the
// buffer is missing from it.
inline std::string RenderedInPieces(const rtl::TStringList& list, std::size_t bufferSize,
                                    std::uint64_t firstLine = 0) {
    std::vector<char> buffer(bufferSize);
    rtl::TStringList::TextCursor cursor(list, firstLine);
    std::string text;
    for (std::size_t filled = cursor.Fill(buffer); filled != 0; filled = cursor.Fill(buffer)) {
        text.append(buffer.data(), filled);
    }
    return text;
}

// The list's whole text, rendered into one buffer of its size.
inline std::string ListText(const rtl::TStringList& list) {
    return RenderedInPieces(list, static_cast<std::size_t>(list.TextSize()));
}
