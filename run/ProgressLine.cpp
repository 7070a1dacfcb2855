#include "run/ProgressLine.h"

#include "rtl/Terminal.h"
#include "run/ProgressText.h"

#include <algorithm>
#include <array>

namespace run {

namespace {

// The longest erase a terminal may name, with the carriage return after it.
constexpr std::size_t EraseCapacity = 16;
constexpr std::size_t LineCapacity = 1 + ProgressText::Capacity + EraseCapacity;
static_assert(ProgressText::Capacity <= rtl::BlankableColumns, "every drawn column can be blanked");

// A carriage return, then a text padded with blanks to at least columns, or, where the terminal
// erases below, the text, the erase and a carriage return.
class Drawing {
public:
    Drawing(std::string_view text, std::size_t columns, std::string_view eraseBelow) noexcept {
        bytes_.fill(' ');
        bytes_[0] = '\r';
        auto end = std::copy(text.begin(), text.end(), bytes_.begin() + 1);
        if (eraseBelow.empty()) {
            size_ = 1 + std::max(text.size(), columns);
            return;
        }
        end = std::copy(eraseBelow.begin(), eraseBelow.end(), end);
        *end++ = '\r';
        size_ = static_cast<std::size_t>(end - bytes_.begin());
    }

    [[nodiscard]] std::string_view View() const noexcept { return {bytes_.data(), size_}; }

private:
    std::array<char, LineCapacity> bytes_{};
    std::size_t size_ = 0;
};

// An erase too long for a drawing is not used: the line is then drawn as in plain text.
std::string_view ErasingFits(std::string_view eraseBelow) noexcept {
    return eraseBelow.size() < EraseCapacity ? eraseBelow : std::string_view();
}

} // namespace

ProgressLine::ProgressLine(std::int32_t first, std::int32_t last, ProgressTerminal& terminal,
                           ProgressClock clock) noexcept
    : work_(first, last), terminal_(terminal), clock_(clock), start_(clock()),
      nextDraw_(start_ + FirstDrawAfter), watched_(terminal.IsWatched()),
      eraseBelow_(ErasingFits(terminal.EraseBelow())) {}

ProgressLine::~ProgressLine() {
    Erase();
}

prime::ScanProgress* ProgressLine::ObserverIfWatched() noexcept {
    return watched_ ? this : nullptr;
}

void ProgressLine::Advanced(std::int32_t scannedThrough, std::int32_t linesSoFar) noexcept {
    if (!watched_) {
        return;
    }
    const RunInstant now = clock_();
    if (now < nextDraw_) {
        return;
    }
    nextDraw_ = now + RedrawEvery;
    const std::size_t width = Width();
    const ProgressText text(
        {work_.ShareThrough(scannedThrough), linesSoFar, ElapsedMilliseconds(start_, now)}, width);
    Draw(text.View(), width);
}

std::size_t ProgressLine::Width() noexcept {
    const std::size_t columns = terminal_.Columns();
    return columns == 0 ? ProgressText::Capacity : std::min(columns - 1, ProgressText::Capacity);
}

void ProgressLine::Draw(std::string_view text, std::size_t width) noexcept {
    // What was drawn beyond the width of a window made narrower is cut off or wrapped out of
    // reach; blanks there would wrap and leave a row behind.
    const std::size_t stale = std::min(drawnColumns_, width);
    const std::size_t columns = std::max(text.size(), stale);
    if (columns == 0) {
        return;
    }
    // Armed before the first drawing, so that Ctrl+C in the middle of it finds the line blanked.
    terminal_.BlankOnInterrupt(columns);
    terminal_.Draw(Drawing(text, stale, eraseBelow_).View());
    drawnColumns_ = columns;
}

void ProgressLine::Erase() noexcept {
    if (drawnColumns_ != 0) {
        if (!eraseBelow_.empty()) {
            terminal_.Draw(Drawing({}, 0, eraseBelow_).View());
        } else {
            const rtl::BlankingText blanks = rtl::BlankingTextFor(std::min(drawnColumns_, Width()));
            terminal_.Draw({blanks.bytes.data(), blanks.size});
        }
        terminal_.KeepOnInterrupt();
        drawnColumns_ = 0;
    }
    watched_ = false;
}

} // namespace run
