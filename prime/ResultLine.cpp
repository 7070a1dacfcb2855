#include "prime/ResultLine.h"

#include <string_view>

namespace prime {

namespace {

constexpr std::string_view Separator = ": ";

} // namespace

void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n) {
    list.AddNumbered(static_cast<std::uint32_t>(counter), Separator, static_cast<std::uint32_t>(n));
}

std::size_t ResultLineRoom(std::int32_t counter, std::int32_t n) noexcept {
    return rtl::numbered_text::DecimalWidth(static_cast<std::uint32_t>(counter)) +
           Separator.size() + rtl::numbered_text::DecimalWidth(static_cast<std::uint32_t>(n)) +
           rtl::numbered_text::LineBreak.size();
}

void ResultLineWriter::Write(char*& out, const char* end, std::int32_t n) noexcept {
    if (line_.size == 0) {
        line_.Start(static_cast<std::uint32_t>(counter_ + 1), Separator,
                    static_cast<std::uint32_t>(n));
    } else {
        line_.Advance(Separator, static_cast<std::uint32_t>(n - last_));
    }
    ++counter_;
    last_ = n;
    static_cast<void>(line_.CopyTo(out, end));
}

} // namespace prime
