/*
 * Turns text into 32-bit integers and integers into decimal or hexadecimal text. Parsing strips
 * spaces, a sign and a radix prefix in that order, then hands the remaining digits to a
 * hexadecimal or decimal reader. A rejection at any stage comes back as an empty optional, which
 * only the outermost call turns into an exception. Formatting fills fixed stack buffers, from
 * which the strings are made.
 */
#include "rtl/Convert.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

namespace rtl {

namespace {

constexpr std::uint32_t MaxInputHexDigits = 8;

[[nodiscard]] std::optional<std::uint32_t> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The 32-bit pattern of one or more hexadecimal digits, if they are all digits and at most 8 of
// them are significant.
[[nodiscard]] std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::uint32_t significant = 0;
    for (const char c : digits) {
        const std::optional<std::uint32_t> digit = HexDigitValue(c);
        if (!digit) {
            return std::nullopt;
        }
        // Leading zeros are free: 000000001F has ten digits but two significant ones. A ninth
        // significant digit is refused before the shift, so no set bit is lost.
        if (value != 0 || *digit != 0) {
            if (++significant > MaxInputHexDigits) {
                return std::nullopt;
            }
        }
        value = (value << 4U) | *digit;
    }
    return value;
}

// The magnitude of one or more decimal digits, if they are all digits and the magnitude does
// not exceed limit.
[[nodiscard]] std::optional<std::uint32_t> ParseDecimal(std::string_view digits,
                                                        std::uint32_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps value within limit before the next multiplication, so the
        // 64-bit sum cannot wrap however long the text is.
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

[[nodiscard]] bool IsHexPrefixLetter(char c) {
    return c == 'x' || c == 'X';
}

// The length of a hexadecimal prefix at the start of text, 0 when there is none.
[[nodiscard]] std::size_t HexPrefixLength(std::string_view text) {
    if (text.starts_with('$') || (!text.empty() && IsHexPrefixLetter(text.front()))) {
        return 1;
    }
    if (text.size() >= 2 && text[0] == '0' && IsHexPrefixLetter(text[1])) {
        return 2;
    }
    return 0;
}

[[nodiscard]] std::optional<std::int32_t> ParseInteger(std::string_view text) {
    // The search gives npos for empty or all-space text; the min turns that into removing
    // everything, and ParseDecimal then refuses the empty rest.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (const std::size_t prefix = HexPrefixLength(text); prefix != 0) {
        const std::optional<std::uint32_t> pattern = ParseHex(text.substr(prefix));
        if (!pattern) {
            return std::nullopt;
        }
        // Unsigned negation wraps: -$1 gives 0xFFFFFFFF, which the cast reads as -1, just as it
        // does $FFFFFFFF.
        const std::uint32_t value = negative ? 0U - *pattern : *pattern;
        return static_cast<std::int32_t>(value);
    }
    // The negative side reaches one further: 2147483648 passes only after a minus, and its negated
    // pattern casts to the lowest 32-bit value.
    const std::uint32_t limit = negative ? 2147483648U : 2147483647U;
    const std::optional<std::uint32_t> magnitude = ParseDecimal(text, limit);
    if (!magnitude) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? 0U - *magnitude : *magnitude);
}

} // namespace

std::int32_t TextToInteger(std::string_view text) {
    const std::optional<std::int32_t> value = ParseInteger(text);
    if (!value) {
        std::string message;
        message.reserve(text.size() + 32);
        message.append("'").append(text).append("' is not a valid integer value");
        Raise<EConvertError>(std::move(message));
    }
    return *value;
}

std::string IntegerToText(std::int64_t value) {
    // digits10 is 18, but the longest value takes 19 digits and a minus sign; 21 characters hold
    // it, so to_chars cannot run out of room.
    char digits[std::numeric_limits<std::int64_t>::digits10 + 3];
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    return {std::begin(digits), result.ptr};
}

std::size_t WriteHexDigits(std::span<char, MaxHexDigits> out, std::uint64_t value,
                           std::size_t minimumDigits) noexcept {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    // Starts at 1 so that zero still gets a digit; the loop tests count first because a shift by
    // 64 would be undefined.
    std::size_t count = 1;
    while (count < MaxHexDigits && (value >> (4 * count)) != 0) {
        ++count;
    }
    count = std::max(count, std::min(minimumDigits, MaxHexDigits));
    // Fills backwards from the lowest four bits, leaving zeros once value runs out: 0x1F with a
    // minimum of 4 gives 001F.
    for (std::size_t position = count; position-- > 0; value >>= 4U) {
        out[position] = Digits[value & 0xFU];
    }
    return count;
}

std::string IntegerToHex(std::uint64_t value, std::size_t minimumDigits) {
    std::array<char, MaxHexDigits> digits{};
    return {digits.data(), WriteHexDigits(digits, value, minimumDigits)};
}

} // namespace rtl
