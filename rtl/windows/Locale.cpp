// The time separator of the running thread's locale.
#include "rtl/Locale.h"
#include "windows/WindowsApi.h"

#include <array>

namespace rtl {

// Room for one character and its NUL: a longer separator makes the query fail, like a missing
// one.
std::optional<std::string> LocaleTimeSeparatorText() {
    std::array<char, 2> separator{};
    const int length = ::GetLocaleInfoA(::GetThreadLocale(), LOCALE_STIME, separator.data(),
                                        static_cast<int>(separator.size()));
    if (length <= 0) {
        return std::nullopt;
    }
    return std::string(separator.data(), static_cast<std::size_t>(length - 1));
}

} // namespace rtl
