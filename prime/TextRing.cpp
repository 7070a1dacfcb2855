/*
 * Places each item's text at a position that only grows and is taken modulo Size on access:
 * NextStart finds it, SetAside moves the head past it, Render fills it.
 */
#include "prime/TextRing.h"

#include "prime/PackedVerdicts.h"
#include "prime/ResultLine.h"

namespace prime {

TextRing::TextRing(bool wanted) : memory_(wanted ? rtl::MappedMemory(Size) : rtl::MappedMemory()) {}

std::uint64_t TextRing::NextStart(std::size_t space) const noexcept {
    const std::uint64_t start = head_;
    // With Size 4194304, a head at 4194300 and space 10 would cross the end, so the text starts at
    // 4194304, offset 0, and stays contiguous.
    if (start % Size + space > Size) {
        return start + (Size - start % Size);
    }
    return start;
}

void TextRing::SetAside(ItemText& text, std::uint64_t start) noexcept {
    text.start = start;
    head_ = start + text.space;
}

void TextRing::Render(ItemText& text, std::span<const std::uint64_t> verdicts,
                      std::int64_t first) const noexcept {
    if (text.space == 0) {
        text.size = 0;
        return;
    }
    char* const begin = At(text.start);
    const char* const end = begin + text.space;
    char* out = begin;
    rtl::NumberedLine lines = ResultLinesAfter(text.counterBefore);
    ForEachAccepted(verdicts, first, [&](std::int32_t n) { WriteResultLine(lines, out, end, n); });
    text.size = static_cast<std::size_t>(out - begin);
}

} // namespace prime
