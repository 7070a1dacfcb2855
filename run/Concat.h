// Joining the pieces of a console line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace run {

[[nodiscard]] inline std::string Concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

} // namespace run
