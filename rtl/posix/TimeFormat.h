// Reading the time separator out of a locale's strftime time format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl::posix {

// The text between the hour and the minute conversions of a strftime format such as
// "%H.%M.%S"; ":" for the composite %T, %R and %r; nothing when the format has no hour
// directly followed, after literal text, by minutes.
[[nodiscard]] std::optional<std::string> TimeSeparatorOfFormat(std::string_view format);

} // namespace rtl::posix
