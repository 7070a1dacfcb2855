/*
 * Passes a scan's counter and number, cast to unsigned, to the list and to the size calculation,
 * so that both use the same separator.
 */
#include "prime/ResultLine.h"

namespace prime {

void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n) {
    list.AddNumbered(static_cast<std::uint32_t>(counter), ResultSeparator,
                     static_cast<std::uint32_t>(n));
}

std::size_t ResultLineSize(std::int32_t counter, std::int32_t n) noexcept {
    return rtl::numbered_text::LineSize(static_cast<std::uint32_t>(counter), ResultSeparator.size(),
                                        static_cast<std::uint32_t>(n));
}

} // namespace prime
