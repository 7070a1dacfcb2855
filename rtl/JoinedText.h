// Texts joined when the program is built, so that a name is spelled once in the texts that hold
// it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace rtl {

namespace joined_text {

template <const std::string_view&... Pieces>
inline constexpr auto Characters = [] {
    std::array<char, (Pieces.size() + ... + 0)> text{};
    auto out = text.begin();
    ((out = std::copy(Pieces.begin(), Pieces.end(), out)), ...);
    return text;
}();

} // namespace joined_text

// The pieces, each a constant with a name of its own, one after the other.
template <const std::string_view&... Pieces>
inline constexpr std::string_view JoinedText{joined_text::Characters<Pieces...>.data(),
                                             joined_text::Characters<Pieces...>.size()};

} // namespace rtl
