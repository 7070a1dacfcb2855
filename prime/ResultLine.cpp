/*
 * Passes the counter and number to the list as integers, not text; a negative one would wrap in
 * the casts.
 */
#include "prime/ResultLine.h"

#include <string_view>

namespace prime {

namespace {

constexpr std::string_view Separator = ": ";

} // namespace

void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n) {
    list.AddNumbered(static_cast<std::uint32_t>(counter), Separator, static_cast<std::uint32_t>(n));
}

} // namespace prime
