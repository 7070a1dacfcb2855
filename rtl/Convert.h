// Conversions between text and integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rtl {

// Converts text of the form: spaces (byte 32 only), an optional "+" or "-", then either decimal
// digits or one of the prefixes "$", "x", "X", "0x", "0X" followed by hexadecimal digits, and
// nothing after the last digit. Decimal values must lie in the signed 32-bit range; hexadecimal
// ones may have up to 8 significant digits and are read as a 32-bit pattern, which a "-"
// negates in two's complement. Raises EConvertError "'<text>' is not a valid integer value"
// for anything else, with the whole text unchanged.
[[nodiscard]] std::int32_t TextToInteger(std::string_view text);

// Plain decimal: "-" directly before the digits of a negative value, no leading zeros, no plus
// sign, no grouping.
[[nodiscard]] std::string IntegerToText(std::int64_t value);

// Room for the hexadecimal digits of any 64-bit value.
inline constexpr std::size_t MaxHexDigits = 16;

// Writes value in upper-case hexadecimal to the start of out, with leading zeros up to
// minimumDigits (at most MaxHexDigits), and gives the number of digits written. Makes no
// memory request, so a failure report can use it when memory is exhausted.
std::size_t WriteHexDigits(std::span<char, MaxHexDigits> out, std::uint64_t value,
                           std::size_t minimumDigits) noexcept;

// The digits of WriteHexDigits as a string.
[[nodiscard]] std::string IntegerToHex(std::uint64_t value, std::size_t minimumDigits);

} // namespace rtl
