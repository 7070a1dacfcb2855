#include "prime/ResultLine.h"

#include <charconv>
#include <string_view>

namespace prime {

namespace {

constexpr std::string_view Separator = ": ";
constexpr std::string_view LineBreak = "\r\n";

[[nodiscard]] std::size_t DigitsOf(std::int32_t value) noexcept {
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

} // namespace

void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n) {
    list.AddNumbered(static_cast<std::uint32_t>(counter), Separator, static_cast<std::uint32_t>(n));
}

std::size_t ResultLineRoom(std::int32_t counter, std::int32_t n) noexcept {
    return DigitsOf(counter) + Separator.size() + DigitsOf(n) + LineBreak.size();
}

char* WriteResultLine(char* out, std::int32_t counter, std::int32_t n) noexcept {
    out = std::to_chars(out, out + LongestResultLine, counter).ptr;
    out += Separator.copy(out, Separator.size());
    out = std::to_chars(out, out + LongestResultLine, n).ptr;
    return out + LineBreak.copy(out, LineBreak.size());
}

} // namespace prime
