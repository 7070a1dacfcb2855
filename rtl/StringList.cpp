#include "rtl/StringList.h"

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

constexpr std::string_view LineBreak = "\r\n";

// A step of a numbered run below this takes one byte; this byte is followed by the step's four
// bytes otherwise.
constexpr unsigned char StepEscape = 255;
constexpr std::size_t EscapedStepSize = 1 + sizeof(std::uint32_t);

constexpr std::array<std::uint64_t, 11> PowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000,
};

// The number of decimal digits of value, from a guess by its bit width. Zero has the width of
// one, and setting the lowest bit never crosses a power of ten.
[[nodiscard]] std::size_t DecimalWidth(std::uint32_t value) noexcept {
    constexpr unsigned Log10Of2Times4096 = 1233;
    const std::uint32_t odd = value | 1U;
    const auto guess = static_cast<std::size_t>(
        (static_cast<unsigned>(std::bit_width(odd)) * Log10Of2Times4096) >> 12U);
    return guess + (odd >= PowersOfTen[guess] ? 1 : 0);
}

// The last digits of a number that the renderer counts on in, and the texts of their values.
constexpr std::size_t LowDigits = 3;
constexpr std::uint32_t LowDigitsEnd = 1000;
constexpr auto ThreeDigitTexts = [] {
    std::array<std::array<char, LowDigits>, LowDigitsEnd> texts{};
    for (std::uint32_t i = 0; i < LowDigitsEnd; ++i) {
        texts[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                    static_cast<char>('0' + i % 10)};
    }
    return texts;
}();

// Adds one to the decimal digits that end just before end; one of them is not a 9.
void CarryInto(char* end) noexcept {
    char* digit = end - 1;
    while (*digit == '9') {
        *digit-- = '0';
    }
    ++*digit;
}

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
    step = static_cast<unsigned char>(*code);
    if (step != StepEscape) {
        return 1;
    }
    std::memcpy(&step, code + 1, sizeof step);
    return EscapedStepSize;
}

// The current numbered line: its text, changed in place from one line to the next, but for the
// last three digits of each number, which a copy gets from their values.
struct NumberedLine {
    // Room for the longest line and for copying it by a fixed width.
    static constexpr std::size_t Room = 48;

    void Start(std::uint32_t counter, std::string_view separator, std::uint32_t value) noexcept;
    void Advance(std::string_view separator, std::uint32_t step) noexcept;
    // Writes the last three digits of both numbers into copy, a copy of text.
    void PutLowDigits(char* copy) const noexcept;
    // Copies the line to out and moves out past it, when it fits before end.
    [[nodiscard]] bool CopyTo(char*& out, const char* end) const noexcept;

    std::array<char, Room> text{};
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

void NumberedLine::Start(std::uint32_t firstCounter, std::string_view separator,
                         std::uint32_t firstValue) noexcept {
    char* const begin = text.data();
    char* end = std::to_chars(begin, begin + Room, firstCounter).ptr;
    counterEnd = static_cast<std::size_t>(end - begin);
    end = std::copy(separator.begin(), separator.end(), end);
    end = std::to_chars(end, begin + Room, firstValue).ptr;
    valueEnd = static_cast<std::size_t>(end - begin);
    end = std::copy(LineBreak.begin(), LineBreak.end(), end);
    size = static_cast<std::size_t>(end - begin);
    counter = firstCounter;
    value = firstValue;
    counterLimit = PowersOfTen[DecimalWidth(counter)];
    valueLimit = PowersOfTen[DecimalWidth(value)];
    threeDigits = counter >= LowDigitsEnd / 10 && value >= LowDigitsEnd / 10;
    counterLow = counter % LowDigitsEnd;
    valueLow = value % LowDigitsEnd;
}

// Counts on in the last three digits of each number, where nearly every change falls, and
// carries into text; only where a number gains a digit, has fewer than three or takes a big step
// is the text made anew.
void NumberedLine::Advance(std::string_view separator, std::uint32_t step) noexcept {
    const std::uint64_t nextCounter = std::uint64_t{counter} + 1;
    const std::uint64_t nextValue = std::uint64_t{value} + step;
    if (!threeDigits || step >= LowDigitsEnd || nextCounter >= counterLimit ||
        nextValue >= valueLimit) {
        Start(static_cast<std::uint32_t>(nextCounter), separator,
              static_cast<std::uint32_t>(nextValue));
        return;
    }
    counter = static_cast<std::uint32_t>(nextCounter);
    value = static_cast<std::uint32_t>(nextValue);
    if (++counterLow == LowDigitsEnd) {
        counterLow = 0;
        CarryInto(text.data() + counterEnd - LowDigits);
    }
    valueLow += step;
    if (valueLow >= LowDigitsEnd) {
        valueLow -= LowDigitsEnd;
        CarryInto(text.data() + valueEnd - LowDigits);
    }
}

// The last three digits go straight to the copy: stored into text, they would stall the wide
// loads of the copy that follows.
void NumberedLine::PutLowDigits(char* copy) const noexcept {
    if (threeDigits) {
        std::memcpy(copy + counterEnd - LowDigits, ThreeDigitTexts[counterLow].data(), LowDigits);
        std::memcpy(copy + valueEnd - LowDigits, ThreeDigitTexts[valueLow].data(), LowDigits);
    }
}

// A fixed-width copy is faster than one of the line's own size; the bytes past the line are
// overwritten by the next one or lie beyond what is given back.
bool NumberedLine::CopyTo(char*& out, const char* end) const noexcept {
    const auto room = static_cast<std::size_t>(end - out);
    if (room >= Room) {
        std::memcpy(out, text.data(), Room);
    } else if (room >= size) {
        std::memcpy(out, text.data(), size);
    } else {
        return false;
    }
    PutLowDigits(out);
    out += size;
    return true;
}

} // namespace

char* TStringList::Append(std::vector<Block>& blocks, std::size_t size) {
    if (blocks.empty() || blocks.back().capacity - blocks.back().used < size) {
        const std::size_t grown = blocks.empty()
                                      ? FirstBlockSize
                                      : std::min(blocks.back().capacity * 2, LargestBlockSize);
        Block block;
        block.capacity = std::max(grown, size);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
        blocks.push_back(std::move(block));
    }
    Block& block = blocks.back();
    char* room = block.bytes.get() + block.used;
    block.used += size;
    return room;
}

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
    const bool continues = last.numbered && std::uint64_t{last.lastCounter} + 1 == counter &&
                           last.lastValue <= value && SameText(last.separator, separator);
    return continues ? &last : nullptr;
}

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
        Add(std::to_string(counter).append(separator).append(std::to_string(value)));
        return;
    }
    if (Segment* run = RunContinuedBy(counter, separator, value); run != nullptr) {
        AppendStep(*run, value - run->lastValue);
        run->lastCounter = counter;
        run->lastValue = value;
        ++run->lines;
    } else {
        StartRun(counter, separator, value);
    }
    textSize_ += DecimalWidth(counter) + separator.size() + DecimalWidth(value) + LineBreak.size();
    ++count_;
}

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
    line_.Start(run.firstCounter, run.separator, run.firstValue);
    started_ = true;
    pending_ = true;
    for (; lines > 0; --lines) {
        const Block& block = run.blocks[at_.block];
        std::uint32_t step = 0;
        at_.offset += DecodeStep(block.bytes.get() + at_.offset, step);
        line_.Advance(run.separator, step);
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
        if (at_.offset < block.used) {
            return written;
        }
    }
    NextSegment();
    return written;
}

std::size_t TStringList::TextCursor::State::FillNumbered(std::span<char> buffer) noexcept {
    const Segment& run = list_->segments_[at_.segment];
    if (!started_) {
        line_.Start(run.firstCounter, run.separator, run.firstValue);
        started_ = true;
        pending_ = true;
    }
    // Worked on as a local, which the writes to the buffer cannot alias.
    NumberedLine line = line_;
    char* out = buffer.data();
    char* const end = out + buffer.size();
    bool pending = pending_;
    bool finished = false;
    while (!finished && (!pending || line.CopyTo(out, end))) {
        pending = false;
        if (at_.block == run.blocks.size()) {
            finished = true;
            continue;
        }
        const Block& block = run.blocks[at_.block];
        const char* const codes = block.bytes.get();
        std::size_t offset = at_.offset;
        std::uint32_t step = 0;
        while (offset < block.used &&
               end - out >= static_cast<std::ptrdiff_t>(NumberedLine::Room)) {
            offset += DecodeStep(codes + offset, step);
            line.Advance(run.separator, step);
            std::memcpy(out, line.text.data(), NumberedLine::Room);
            line.PutLowDigits(out);
            out += line.size;
        }
        if (offset < block.used) {
            offset += DecodeStep(codes + offset, step);
            line.Advance(run.separator, step);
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
        if (at_.segment == segment) {
            break;
        }
    }
    return written;
}

} // namespace rtl
