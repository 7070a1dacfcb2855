// One numbered line "<counter><separator><value>" with its CR LF, rendered in place and counted
// on from one line to the next: how a numbered run's text is made, wherever it is made.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace rtl {

namespace numbered_text {

inline constexpr std::string_view LineBreak = "\r\n";

// The most digits a number of a numbered line has.
inline constexpr std::size_t MostDigits = std::numeric_limits<std::uint32_t>::digits10 + 1;

// The longest numbered line with a separator of separatorSize bytes, with its line break.
[[nodiscard]] constexpr std::size_t LongestLine(std::size_t separatorSize) noexcept {
    return MostDigits + separatorSize + MostDigits + LineBreak.size();
}

inline constexpr std::array<std::uint64_t, 11> PowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000,
};

// The number of decimal digits of value, from a guess by its bit width. Zero has the width of
// one, and setting the lowest bit never crosses a power of ten.
[[nodiscard]] inline std::size_t DecimalWidth(std::uint32_t value) noexcept {
    constexpr unsigned Log10Of2Times4096 = 1233;
    const std::uint32_t odd = value | 1U;
    const auto guess = static_cast<std::size_t>(
        (static_cast<unsigned>(std::bit_width(odd)) * Log10Of2Times4096) >> 12U);
    return guess + (odd >= PowersOfTen[guess] ? 1 : 0);
}

// The last digits of a number that the renderer counts on in, and the texts of their values.
inline constexpr std::size_t LowDigits = 3;
inline constexpr std::uint32_t LowDigitsEnd = 1000;
inline constexpr auto ThreeDigitTexts = [] {
    std::array<std::array<char, LowDigits>, LowDigitsEnd> texts{};
    for (std::uint32_t i = 0; i < LowDigitsEnd; ++i) {
        texts[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                    static_cast<char>('0' + i % 10)};
    }
    return texts;
}();

// Adds one to the decimal digits that end just before end; one of them is not a 9.
inline void CarryInto(char* end) noexcept {
    char* digit = end - 1;
    while (*digit == '9') {
        *digit-- = '0';
    }
    ++*digit;
}

// The size of the line of counter and value with a separator of separatorSize bytes, with its
// line break.
[[nodiscard]] inline std::size_t LineSize(std::uint32_t counter, std::size_t separatorSize,
                                          std::uint32_t value) noexcept {
    return DecimalWidth(counter) + separatorSize + DecimalWidth(value) + LineBreak.size();
}

} // namespace numbered_text

// The one renderer of numbered lines: a numbered run's line, its text changed in place from
// one line to the next, but for the last three digits of each number, which a copy gets from
// their values. It renders a list's text and the text made while the list is filled, so that
// the two agree byte for byte.
struct NumberedLine {
    // The bytes a copy of a line takes, at least the longest line's: a fixed width copies faster.
    static constexpr std::size_t CopyWidth = 48;

    // Before the line of counterBefore + 1: nothing is made until the first Advance. separator
    // must outlive the line.
    NumberedLine(std::string_view lineSeparator, std::uint32_t counterBefore) noexcept
        : separator(lineSeparator), counter(counterBefore) {}
    NumberedLine() noexcept = default;

    // Makes the next line: the counter one up, the value step up (the first line's value is its
    // step).
    void Advance(std::uint32_t step) noexcept;
    // Writes the last three digits of both numbers into copy, a copy of text.
    void PutLowDigits(char* copy) const noexcept;
    // Copies the line to out and moves out past it, when it fits before end.
    [[nodiscard]] bool CopyTo(char*& out, const char* end) const noexcept;

    // Makes the line of counter and value anew.
    void Start(std::uint32_t counter, std::uint32_t value) noexcept;

    std::string_view separator;
    std::array<char, CopyWidth> text{};
    std::size_t size = 0;
    std::size_t counterEnd = 0;
    std::size_t valueEnd = 0;
    std::uint32_t counter = 0;
    std::uint32_t value = 0;
    // The next powers of ten, where the digits grow and the text is made anew.
    std::uint64_t counterLimit = 0;
    std::uint64_t valueLimit = 0;
    // Whether both numbers have three digits or more, and the value of the last three.
    bool threeDigits = false;
    std::uint32_t counterLow = 0;
    std::uint32_t valueLow = 0;
};

inline void NumberedLine::Start(std::uint32_t firstCounter, std::uint32_t firstValue) noexcept {
    char* const begin = text.data();
    char* end = std::to_chars(begin, begin + CopyWidth, firstCounter).ptr;
    counterEnd = static_cast<std::size_t>(end - begin);
    end = std::copy(separator.begin(), separator.end(), end);
    end = std::to_chars(end, begin + CopyWidth, firstValue).ptr;
    valueEnd = static_cast<std::size_t>(end - begin);
    end = std::copy(numbered_text::LineBreak.begin(), numbered_text::LineBreak.end(), end);
    size = static_cast<std::size_t>(end - begin);
    counter = firstCounter;
    value = firstValue;
    counterLimit = numbered_text::PowersOfTen[numbered_text::DecimalWidth(counter)];
    valueLimit = numbered_text::PowersOfTen[numbered_text::DecimalWidth(value)];
    threeDigits =
        counter >= numbered_text::LowDigitsEnd / 10 && value >= numbered_text::LowDigitsEnd / 10;
    counterLow = counter % numbered_text::LowDigitsEnd;
    valueLow = value % numbered_text::LowDigitsEnd;
}

// Counts on in the last three digits of each number, where nearly every change falls, and
// carries into text; only for the first line, where a number gains a digit, has fewer than
// three or takes a big step is the text made anew.
inline void NumberedLine::Advance(std::uint32_t step) noexcept {
    const std::uint64_t nextCounter = std::uint64_t{counter} + 1;
    const std::uint64_t nextValue = std::uint64_t{value} + step;
    if (!threeDigits || step >= numbered_text::LowDigitsEnd || nextCounter >= counterLimit ||
        nextValue >= valueLimit) {
        Start(static_cast<std::uint32_t>(nextCounter), static_cast<std::uint32_t>(nextValue));
        return;
    }
    counter = static_cast<std::uint32_t>(nextCounter);
    value = static_cast<std::uint32_t>(nextValue);
    if (++counterLow == numbered_text::LowDigitsEnd) {
        counterLow = 0;
        numbered_text::CarryInto(text.data() + counterEnd - numbered_text::LowDigits);
    }
    valueLow += step;
    if (valueLow >= numbered_text::LowDigitsEnd) {
        valueLow -= numbered_text::LowDigitsEnd;
        numbered_text::CarryInto(text.data() + valueEnd - numbered_text::LowDigits);
    }
}

// The last three digits go straight to the copy: stored into text, they would stall the wide
// loads of the copy that follows.
inline void NumberedLine::PutLowDigits(char* copy) const noexcept {
    if (threeDigits) {
        std::memcpy(copy + counterEnd - numbered_text::LowDigits,
                    numbered_text::ThreeDigitTexts[counterLow].data(), numbered_text::LowDigits);
        std::memcpy(copy + valueEnd - numbered_text::LowDigits,
                    numbered_text::ThreeDigitTexts[valueLow].data(), numbered_text::LowDigits);
    }
}

// A fixed-width copy is faster than one of the line's own size; the bytes past the line are
// overwritten by the next one or lie beyond what is given back.
inline bool NumberedLine::CopyTo(char*& out, const char* end) const noexcept {
    const auto space = static_cast<std::size_t>(end - out);
    if (space >= CopyWidth) {
        std::memcpy(out, text.data(), CopyWidth);
    } else if (space >= size) {
        std::memcpy(out, text.data(), size);
    } else {
        return false;
    }
    PutLowDigits(out);
    out += size;
    return true;
}

} // namespace rtl
