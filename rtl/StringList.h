// An append-only list of single-byte text lines, held as the very bytes it saves to.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Lines are stored with their CR LF, back to back, in a few large blocks: no allocation per
// line, memory close to the saved text, and saving writes the blocks as they are. Appending is
// amortised constant time and never moves text already stored.
class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Appends line at the end. A line is expected to hold no line break. Raises std::bad_alloc
    // when memory runs out, leaving the list as it was.
    void Add(std::string_view line);

    [[nodiscard]] std::size_t Count() const noexcept { return count_; }

    // Size in bytes of the saved text: the line lengths plus 2 for each line.
    [[nodiscard]] std::size_t TextSize() const noexcept { return textSize_; }

    // The saved text in order, as consecutive pieces: every line followed by CR LF.
    [[nodiscard]] std::vector<std::span<const char>> TextPieces() const;

    // The saved text in one string (a copy; for inspection, not for saving).
    [[nodiscard]] std::string Text() const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };

    Block& BlockWithRoomFor(std::size_t size);

    std::vector<Block> blocks_;
    std::size_t count_ = 0;
    std::size_t textSize_ = 0;
};

} // namespace rtl
