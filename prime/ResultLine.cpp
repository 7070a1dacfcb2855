#include "prime/ResultLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>

namespace prime {

namespace {

// Room for the sign and digits of any 32-bit integer.
constexpr std::size_t NumberWidth = std::numeric_limits<std::int32_t>::digits10 + 2;

constexpr std::string_view Separator = ": ";

} // namespace

void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n) {
    std::array<char, 2 * NumberWidth + Separator.size()> text;
    char* end = std::to_chars(text.data(), text.data() + NumberWidth, counter).ptr;
    end = std::copy(Separator.begin(), Separator.end(), end);
    end = std::to_chars(end, end + NumberWidth, n).ptr;
    list.Add(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

} // namespace prime
