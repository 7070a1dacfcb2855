/*
 * Stores lines as segments, either plain bytes or numbered runs reduced to value steps, and turns
 * them back into text on demand. Adding a line extends the last segment when its kind fits and
 * opens a new one otherwise, while the count and text size are kept up to date without rendering.
 * A cursor walks segments, blocks and offsets in the same order, copying plain bytes and replaying
 * steps through NumberedLine. The encoder and the decoder of steps must agree, and so must the
 * size added per line and the bytes rendered for it.
 */
#include "rtl/StringList.h"

#include "rtl/NumberedLine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace rtl {

namespace {

// Blocks start small so that a short list costs little and double up to a ceiling, so that the
// slack of a huge list stays below one block.
constexpr std::size_t FirstBlockSize = 256;
constexpr std::size_t LargestBlockSize = std::size_t{1} << 20;

using numbered_text::LineBreak;

// A step of a numbered run below this takes one byte; this byte is followed by the step's four
// bytes otherwise.
constexpr unsigned char StepEscape = 255;
constexpr std::size_t EscapedStepSize = 1 + sizeof(std::uint32_t);

// Compared byte by byte: a separator is short, and a call of memcmp costs more than the test.
[[nodiscard]] bool SameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Reads the step at code into step and gives the number of bytes it takes.
[[nodiscard]] std::size_t DecodeStep(const char* code, std::uint32_t& step) noexcept {
    // Through unsigned char, since a plain char may be signed and a step of 200 would come out
    // negative.
    step = static_cast<unsigned char>(*code);
    if (step != StepEscape) {
        return 1;
    }
    // The four bytes need not be aligned, hence memcpy; Append reserved them together with the
    // escape byte, so they lie in the same block.
    std::memcpy(&step, code + 1, sizeof step);
    return EscapedStepSize;
}

} // namespace

// Reserves size contiguous bytes, so one line or one step code is never split between blocks. What
// is left of a block too small for the request stays unused, and readers must stop at used, not at
// capacity.
char* TStringList::Append(std::vector<Block>& blocks, std::size_t size) {
    if (blocks.empty() || blocks.back().capacity - blocks.back().used < size) {
        const std::size_t grown = blocks.empty()
                                      ? FirstBlockSize
                                      : std::min(blocks.back().capacity * 2, LargestBlockSize);
        Block block;
        // A request above the ceiling gets a block of its own size: a line of 3 MiB makes a 3 MiB
        // block, and the one after it is 1 MiB again.
        block.capacity = std::max(grown, size);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
        blocks.push_back(std::move(block));
    }
    Block& block = blocks.back();
    char* room = block.bytes.get() + block.used;
    block.used += size;
    return room;
}

// The totals change only after Append, the last step that can throw. An empty segment left behind
// by a failure there has no lines or blocks and renders as nothing.
void TStringList::Add(std::string_view line) {
    if (segments_.empty() || segments_.back().numbered) {
        segments_.emplace_back();
    }
    const std::size_t size = line.size() + LineBreak.size();
    char* room = Append(segments_.back().blocks, size);
    std::memcpy(room, line.data(), line.size());
    std::memcpy(room + line.size(), LineBreak.data(), LineBreak.size());
    ++segments_.back().lines;
    textSize_ += size;
    ++count_;
}

TStringList::Segment* TStringList::RunContinuedBy(std::uint32_t counter, std::string_view separator,
                                                  std::uint32_t value) noexcept {
    if (segments_.empty()) {
        return nullptr;
    }
    Segment& last = segments_.back();
    // The sum is taken in 64 bits so that a run ending at counter 4294967295 is not continued by
    // 0. Values that never fall keep the unsigned step from wrapping.
    const bool continues = last.numbered && std::uint64_t{last.lastCounter} + 1 == counter &&
                           last.lastValue <= value && SameText(last.separator, separator);
    return continues ? &last : nullptr;
}

// The first line is kept in the segment's fields, not as a step, so a run of n lines holds n - 1
// steps and a run of one line has no blocks.
void TStringList::StartRun(std::uint32_t counter, std::string_view separator, std::uint32_t value) {
    Segment run;
    run.numbered = true;
    run.separator = separator;
    run.firstCounter = counter;
    run.firstValue = value;
    run.lastCounter = counter;
    run.lastValue = value;
    run.lines = 1;
    segments_.push_back(std::move(run));
}

// Steps 0 to 254 are stored as themselves. From 255 on, the escape byte comes first: 300 becomes
// the byte 255 and then the four bytes of 300, and 255 itself takes five bytes too.
void TStringList::AppendStep(Segment& run, std::uint32_t step) {
    if (step < StepEscape) {
        *Append(run.blocks, 1) = static_cast<char>(step);
        return;
    }
    char* room = Append(run.blocks, EscapedStepSize);
    room[0] = static_cast<char>(StepEscape);
    std::memcpy(room + 1, &step, sizeof step);
}

void TStringList::AddNumbered(std::uint32_t counter, std::string_view separator,
                              std::uint32_t value) {
    if (separator.size() > LongestSeparator) {
        // Add counts this line and its size itself, hence the return before the totals below.
        Add(std::to_string(counter).append(separator).append(std::to_string(value)));
        return;
    }
    if (Segment* run = RunContinuedBy(counter, separator, value); run != nullptr) {
        // Must come before lastValue is overwritten, which the step is measured from, and may
        // throw while the run is still unchanged.
        AppendStep(*run, value - run->lastValue);
        run->lastCounter = counter;
        run->lastValue = value;
        ++run->lines;
    } else {
        StartRun(counter, separator, value);
    }
    // Counts the rendered text, not the stored bytes: counter 12, a two-byte separator and value
    // 345 add 2 + 2 + 3 + 2 = 9.
    textSize_ += numbered_text::LineSize(counter, separator.size(), value);
    ++count_;
}

// In a numbered run, at_ stands just past the step that made line_, so the next step read there
// always applies to that line.
struct TStringList::TextCursor::State {
    struct Position {
        std::size_t segment = 0;
        std::size_t block = 0;
        std::size_t offset = 0;
    };

    explicit State(const TStringList& list) noexcept : list_(&list) {}

    [[nodiscard]] std::size_t Fill(std::span<char> buffer) noexcept;
    [[nodiscard]] std::size_t FillPlain(std::span<char> buffer) noexcept;
    [[nodiscard]] std::size_t FillNumbered(std::span<char> buffer) noexcept;
    void NextSegment() noexcept;
    // Makes the run's first line, left pending.
    void StartRun(const Segment& run) noexcept;
    // Moves past lines lines, fewer than the current segment holds, without rendering them.
    void SkipPlain(std::size_t lines) noexcept;
    void SkipNumbered(std::size_t lines) noexcept;
    void Skip(std::uint64_t lines) noexcept;

    const TStringList* list_;
    Position at_;
    // Whether the current numbered run's line is made but not yet written.
    bool pending_ = false;
    // Whether the current numbered run's first line has been made.
    bool started_ = false;
    NumberedLine line_;
};

TStringList::TextCursor::TextCursor(const TStringList& list, std::uint64_t firstLine)
    : state_(std::make_unique<State>(list)) {
    state_->Skip(firstLine);
}

// Defined here, where State is complete, as the unique_ptr needs to delete it.
TStringList::TextCursor::~TextCursor() = default;

std::size_t TStringList::TextCursor::Fill(std::span<char> buffer) noexcept {
    return state_->Fill(buffer);
}

void TStringList::TextCursor::State::NextSegment() noexcept {
    ++at_.segment;
    at_.block = 0;
    at_.offset = 0;
    pending_ = false;
    started_ = false;
}

void TStringList::TextCursor::State::StartRun(const Segment& run) noexcept {
    // A first counter of 0 counts on from the largest, which wraps to it.
    line_ = NumberedLine(run.separator, run.firstCounter - 1);
    // The fresh line's value is 0, so a step of firstValue lands on it. The line only views
    // run.separator, one reason why the list must not change under a cursor.
    line_.Advance(run.firstValue);
    started_ = true;
    pending_ = true;
}

// Passes whole segments by their line counts and reads only inside the one where the target lies:
// with segments of 5 and 10 lines, skipping 7 leaves 2 to skip in the second. Past the end it
// stops after the last segment.
void TStringList::TextCursor::State::Skip(std::uint64_t lines) noexcept {
    const std::vector<Segment>& segments = list_->segments_;
    while (at_.segment < segments.size() && lines >= segments[at_.segment].lines) {
        lines -= segments[at_.segment].lines;
        NextSegment();
    }
    if (at_.segment == segments.size() || lines == 0) {
        return;
    }
    if (segments[at_.segment].numbered) {
        SkipNumbered(static_cast<std::size_t>(lines));
    } else {
        SkipPlain(static_cast<std::size_t>(lines));
    }
}

// Finds line ends by their LF, so a stored line that held one itself would count twice.
void TStringList::TextCursor::State::SkipPlain(std::size_t lines) noexcept {
    const std::vector<Block>& blocks = list_->segments_[at_.segment].blocks;
    while (lines > 0) {
        const Block& block = blocks[at_.block];
        const bool endsLine = block.bytes[at_.offset] == LineBreak.back();
        if (++at_.offset == block.used) {
            ++at_.block;
            at_.offset = 0;
        }
        lines -= endsLine ? 1 : 0;
    }
}

// The current line is left made and pending, as after the run's first line is made.
void TStringList::TextCursor::State::SkipNumbered(std::size_t lines) noexcept {
    const Segment& run = list_->segments_[at_.segment];
    StartRun(run);
    // Every step has to be decoded, since each value builds on the one before. Skipping 2 makes
    // the first line and applies two steps, which leaves the third line pending.
    for (; lines > 0; --lines) {
        const Block& block = run.blocks[at_.block];
        std::uint32_t step = 0;
        at_.offset += DecodeStep(block.bytes.get() + at_.offset, step);
        line_.Advance(step);
        if (at_.offset == block.used) {
            ++at_.block;
            at_.offset = 0;
        }
    }
}

std::size_t TStringList::TextCursor::State::FillPlain(std::span<char> buffer) noexcept {
    const std::vector<Block>& blocks = list_->segments_[at_.segment].blocks;
    std::size_t written = 0;
    for (; at_.block < blocks.size(); ++at_.block, at_.offset = 0) {
        const Block& block = blocks[at_.block];
        const std::size_t size = std::min(block.used - at_.offset, buffer.size() - written);
        std::memcpy(buffer.data() + written, block.bytes.get() + at_.offset, size);
        written += size;
        at_.offset += size;
        // The buffer is full within this block; at_ keeps the place, even in the middle of a line,
        // for the next call.
        if (at_.offset < block.used) {
            return written;
        }
    }
    NextSegment();
    return written;
}

// Each round first writes the pending line, if there is one. When it does not fit, the loop ends
// with the line still pending, and the next call begins with it.
std::size_t TStringList::TextCursor::State::FillNumbered(std::span<char> buffer) noexcept {
    const Segment& run = list_->segments_[at_.segment];
    if (!started_) {
        StartRun(run);
    }
    // Worked on as a local, which the writes to the buffer cannot alias.
    NumberedLine line = line_;
    char* out = buffer.data();
    char* const end = out + buffer.size();
    bool pending = pending_;
    bool finished = false;
    while (!finished && (!pending || line.CopyTo(out, end))) {
        pending = false;
        // Looked at only once the pending line is written, so the run's last line is out before
        // the run counts as finished.
        if (at_.block == run.blocks.size()) {
            finished = true;
            continue;
        }
        const Block& block = run.blocks[at_.block];
        const char* const codes = block.bytes.get();
        std::size_t offset = at_.offset;
        std::uint32_t step = 0;
        // With CopyWidth bytes free CopyTo cannot fail, so its result is dropped. Nearer the end
        // of the buffer, lines go one at a time through the pending test, where they are copied at
        // their exact size.
        while (offset < block.used &&
               end - out >= static_cast<std::ptrdiff_t>(NumberedLine::CopyWidth)) {
            offset += DecodeStep(codes + offset, step);
            line.Advance(step);
            static_cast<void>(line.CopyTo(out, end));
        }
        if (offset < block.used) {
            offset += DecodeStep(codes + offset, step);
            line.Advance(step);
            pending = true;
            at_.offset = offset;
        } else {
            ++at_.block;
            at_.offset = 0;
        }
    }
    line_ = line;
    pending_ = pending;
    if (finished) {
        NextSegment();
    }
    return static_cast<std::size_t>(out - buffer.data());
}

std::size_t TStringList::TextCursor::State::Fill(std::span<char> buffer) noexcept {
    std::size_t written = 0;
    while (at_.segment < list_->segments_.size()) {
        const std::size_t segment = at_.segment;
        const std::span<char> rest = buffer.subspan(written);
        written += list_->segments_[segment].numbered ? FillNumbered(rest) : FillPlain(rest);
        // An unchanged segment means that the buffer has no room for what comes next; a finished
        // one has moved at_ on, and the rest of the buffer goes to its successor.
        if (at_.segment == segment) {
            break;
        }
    }
    return written;
}

} // namespace rtl
