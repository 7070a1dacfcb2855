/*
 * Reduces the locale's separator text to one char, testing for absence before reading its size.
 */
#include "rtl/Locale.h"

namespace rtl {

char ChooseTimeSeparator(const std::optional<std::string>& text) noexcept {
    if (!text || text->size() > 1) {
        return ':';
    }
    return text->empty() ? '\0' : text->front();
}

char LocaleTimeSeparator() {
    return ChooseTimeSeparator(LocaleTimeSeparatorText());
}

} // namespace rtl
