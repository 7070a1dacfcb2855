// Finding the time separator in a strftime time format: the text between the hour and the
// minute.
#include "posix/TimeFormat.h"

namespace rtl::posix {

namespace {

// One conversion of a strftime format: "%", flags, width and an E or O modifier, then its letter.
struct Conversion {
    char letter = '\0';
    std::size_t end = 0; // position after the letter
};

// Expects percent to index a "%". Skipping flags, width digits and modifiers lets "%-H" at 0 give
// letter 'H' and end 3. A format that stops before its letter gives '\0', which matches no
// conversion.
[[nodiscard]] Conversion ReadConversion(std::string_view format, std::size_t percent) {
    std::size_t position = percent + 1;
    while (position < format.size() &&
           std::string_view("_-0^#123456789EO").find(format[position]) != std::string_view::npos) {
        ++position;
    }
    if (position >= format.size()) {
        return {.letter = '\0', .end = format.size()};
    }
    return {.letter = format[position], .end = position + 1};
}

[[nodiscard]] bool IsHour(char letter) {
    return letter == 'H' || letter == 'I' || letter == 'k' || letter == 'l';
}

[[nodiscard]] bool IsHourMinuteComposite(char letter) {
    return letter == 'T' || letter == 'R' || letter == 'r';
}

} // namespace

std::optional<std::string> TimeSeparatorOfFormat(std::string_view format) {
    std::string literal;
    bool afterHour = false;
    for (std::size_t position = 0; position < format.size();) {
        if (format[position] != '%') {
            literal.push_back(format[position++]);
            continue;
        }
        const Conversion conversion = ReadConversion(format, position);
        position = conversion.end;
        // "%%" prints a percent sign, so it joins the literal and leaves afterHour alone: "%H%%%M"
        // gives "%".
        if (conversion.letter == '%') {
            literal.push_back('%');
            continue;
        }
        if (IsHourMinuteComposite(conversion.letter)) {
            return ":";
        }
        // "%H%M" gives an empty string here, which differs from finding no separator.
        if (afterHour && conversion.letter == 'M') {
            return literal;
        }
        // Clearing drops text before the hour, so "at %H.%M" gives ".". Another conversion in
        // between, as in "%H %p %M", ends the search for that hour.
        afterHour = IsHour(conversion.letter);
        literal.clear();
    }
    return std::nullopt;
}

} // namespace rtl::posix
