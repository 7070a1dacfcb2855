// An append-only list of single-byte text lines, held compactly and rendered only when its text
// is asked for.
#pragma once

#include "rtl/NumberedLine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The lines are kept in segments, in order. A segment of plain lines holds their bytes with
// CR LF, back to back. A numbered run holds lines "<counter><separator><value>" (both in plain
// decimal) whose counter goes up by one and whose value never goes down: per line the value's
// step from the line before, in one byte (five for a step above 254), so that its memory does
// not grow with the text. The list knows no format beyond that; the caller names the separator.
// Bytes are stored in a few large blocks that never move, so appending is amortised constant
// time.
class TStringList {
public:
    // The longest separator a numbered run keeps; a numbered line with a longer one is stored
    // as plain text.
    static constexpr std::size_t LongestSeparator = 16;
    // The longest numbered line of a run, with its CR LF.
    static constexpr std::size_t LongestNumberedLine = numbered_text::LongestLine(LongestSeparator);
    static_assert(LongestNumberedLine <= NumberedLine::CopyWidth);

    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Appends line at the end. A line is expected to hold no line break. Raises std::bad_alloc
    // when memory runs out, leaving the list as it was.
    void Add(std::string_view line);

    // Appends the line "<counter><separator><value>", both in plain decimal. It costs about a
    // byte when it continues a numbered run: the line before came from here too, with the same
    // separator, counter - 1 and a value not above this one. Raises std::bad_alloc when memory
    // runs out, leaving the list as it was.
    void AddNumbered(std::uint32_t counter, std::string_view separator, std::uint32_t value);

    [[nodiscard]] std::size_t Count() const noexcept { return count_; }

    // Size in bytes of the saved text: the line lengths plus 2 for each line.
    [[nodiscard]] std::uint64_t TextSize() const noexcept { return textSize_; }

    // Renders the list's text from its start, a buffer at a time. Valid while the list is
    // neither changed nor destroyed.
    class TextCursor {
    public:
        // Starts at the list's first line, or at its line firstLine (counted from 0; the end
        // where the list has no more lines). Raises std::bad_alloc when memory runs out.
        explicit TextCursor(const TStringList& list, std::uint64_t firstLine = 0);
        TextCursor(const TextCursor&) = delete;
        TextCursor& operator=(const TextCursor&) = delete;
        ~TextCursor();

        // Writes the text's next bytes into buffer and gives their number: plain lines as far
        // as they fit, numbered lines whole. Gives 0 at the end of the text, and also when the
        // next numbered line is longer than buffer, which never happens to a buffer of
        // LongestNumberedLine bytes. Needs no memory and raises nothing.
        [[nodiscard]] std::size_t Fill(std::span<char> buffer) noexcept;

    private:
        // Where the rendering stands and the numbered line it counts on from.
        struct State;
        std::unique_ptr<State> state_;
    };

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };

    struct Segment {
        bool numbered = false;
        std::size_t lines = 0;
        std::vector<Block> blocks;
        // Numbered runs only: the shared separator, the first line's counter and value, and
        // the last line's, which the next line continues from.
        std::string separator;
        std::uint32_t firstCounter = 0;
        std::uint32_t firstValue = 0;
        std::uint32_t lastCounter = 0;
        std::uint32_t lastValue = 0;
    };

    [[nodiscard]] static char* Append(std::vector<Block>& blocks, std::size_t size);
    [[nodiscard]] Segment* RunContinuedBy(std::uint32_t counter, std::string_view separator,
                                          std::uint32_t value) noexcept;
    void StartRun(std::uint32_t counter, std::string_view separator, std::uint32_t value);
    static void AppendStep(Segment& run, std::uint32_t step);

    std::vector<Segment> segments_;
    std::size_t count_ = 0;
    std::uint64_t textSize_ = 0;
};

} // namespace rtl
