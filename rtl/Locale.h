// The user's locale setting for the time separator.
#pragma once

#include <optional>
#include <string>

namespace rtl {

// The time separator text of the user's locale, or nothing when the locale gives none.
// Implemented once per system; reads the locale without changing the process's own.
[[nodiscard]] std::optional<std::string> LocaleTimeSeparatorText();

// The one-byte separator for a locale's separator text: ':' when there is none or it is longer
// than one byte, NUL when it is empty.
[[nodiscard]] char ChooseTimeSeparator(const std::optional<std::string>& text) noexcept;

// The locale's time separator, as ChooseTimeSeparator makes it.
[[nodiscard]] char LocaleTimeSeparator();

} // namespace rtl
