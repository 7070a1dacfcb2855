// A writer of text into a buffer of fixed capacity, for the lines that must be made without any
// memory request: the progress line, the failure report, the digits of a time element.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace run {

// Room for any 64-bit integer in decimal, its sign included.
inline constexpr std::size_t MostDecimalChars = 20;

// Appends text to the buffer it is given, from its start, making no memory request and raising
// nothing. What does not fit is dropped, even inside a piece; once the buffer is full, every
// later piece is dropped whole. It never writes past the buffer, nor past the text it holds.
class BoundedText {
public:
    explicit BoundedText(std::span<char> buffer) noexcept : buffer_(buffer) {}

    // Appends as much of piece as the room left holds.
    void Append(std::string_view piece) noexcept {
        const std::size_t taken = std::min(piece.size(), Room());
        std::copy_n(piece.data(), taken, buffer_.data() + size_);
        size_ += taken;
    }

    // Appends number in decimal ('-' first when negative) after as many '0' as bring it to
    // leastDigits characters, cut as Append cuts.
    void AppendNumber(std::int64_t number, std::size_t leastDigits = 1) noexcept {
        std::array<char, MostDecimalChars> digits{};
        const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
        const auto length = static_cast<std::size_t>(end - digits.data());
        AppendZeros(leastDigits > length ? leastDigits - length : 0);
        Append({digits.data(), length});
    }

    // The count of characters held, never more than the buffer's size.
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }

    // The text held: the start of the buffer.
    [[nodiscard]] std::string_view View() const noexcept { return {buffer_.data(), size_}; }

private:
    [[nodiscard]] std::size_t Room() const noexcept { return buffer_.size() - size_; }

    void AppendZeros(std::size_t count) noexcept {
        const std::size_t taken = std::min(count, Room());
        std::fill_n(buffer_.data() + size_, taken, '0');
        size_ += taken;
    }

    std::span<char> buffer_;
    std::size_t size_ = 0;
};

} // namespace run
