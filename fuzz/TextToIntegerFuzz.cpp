// Fuzz target: the conversion of an argument text to a signed 32-bit integer. The whole input
// is the text. The verdict and the value are checked against the form an integer text must
// have, and every refusal against its message.
#include "fuzz/FuzzTarget.h"
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A text of the integer form taken apart: blanks, sign, prefix and digits.
struct IntegerForm {
    bool negative;
    bool hexadecimal;
    std::string_view significantDigits; // leading zeros removed, empty for zero
};

[[nodiscard]] bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

[[nodiscard]] bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Spaces, at most one sign, then "$", "x", "X", "0x" or "0X" with hexadecimal digits, or else
// decimal digits, and nothing else.
[[nodiscard]] std::optional<IntegerForm> TakeApart(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    IntegerForm form{};
    form.negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    for (const std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (text.starts_with(prefix)) {
            form.hexadecimal = true;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    const auto isDigit = form.hexadecimal ? IsHexDigit : IsDecimalDigit;
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    form.significantDigits = text;
    return form;
}

// Whether a decimal magnitude, without leading zeros, fits the signed 32-bit range.
[[nodiscard]] bool DecimalInRange(std::string_view digits, bool negative) {
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

[[nodiscard]] bool Converts(const std::optional<IntegerForm>& form) {
    if (!form) {
        return false;
    }
    if (form->hexadecimal) {
        return form->significantDigits.size() <= 8;
    }
    return DecimalInRange(form->significantDigits, form->negative);
}

// A decimal value written the plain way: no plus sign, no leading zeros, "-" only before
// digits other than zero.
[[nodiscard]] std::string PlainDecimal(const IntegerForm& form) {
    if (form.significantDigits.empty()) {
        return "0";
    }
    return (form.negative ? "-" : "") + std::string(form.significantDigits);
}

// The 32-bit pattern of at most 8 hexadecimal digits, negated in two's complement after "-".
[[nodiscard]] std::uint32_t HexPattern(const IntegerForm& form) {
    std::uint32_t pattern = 0;
    const std::string_view digits = form.significantDigits;
    std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
    return form.negative ? 0U - pattern : pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const std::optional<IntegerForm> form = TakeApart(text);
    try {
        const std::int32_t value = rtl::TextToInteger(text);
        fuzz::Require(form.has_value(), "accepts only blanks, a sign, a prefix and digits");
        fuzz::Require(Converts(form), "accepts only values within 32 bits");
        if (form->hexadecimal) {
            fuzz::Require(static_cast<std::uint32_t>(value) == HexPattern(*form),
                          "a hexadecimal text gives its 32-bit pattern");
        } else {
            fuzz::Require(rtl::IntegerToText(value) == PlainDecimal(*form),
                          "a decimal text gives back its digits through IntegerToText");
        }
    } catch (const rtl::EConvertError& error) {
        fuzz::Require(!Converts(form), "refuses no text of the integer form within 32 bits");
        fuzz::Require(error.Message() == "'" + std::string(text) + "' is not a valid integer value",
                      "the refusal names the whole text");
    } catch (...) {
        fuzz::Require(false, "raises nothing but EConvertError");
    }
    return 0;
}
