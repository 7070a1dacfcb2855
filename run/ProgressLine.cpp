#include "run/ProgressLine.h"

#include "rtl/Terminal.h"
#include "run/ProgressText.h"

#include <algorithm>
#include <array>

namespace run {

namespace {

constexpr std::size_t LineCapacity = 1 + ProgressText::Capacity;
static_assert(ProgressText::Capacity <= rtl::BlankableColumns, "every drawn column can be blanked");

// A carriage return, then a text padded with blanks to at least columns.
class Drawing {
public:
    Drawing(std::string_view text, std::size_t columns) noexcept {
        bytes_.fill(' ');
        bytes_[0] = '\r';
        std::copy(text.begin(), text.end(), bytes_.begin() + 1);
        size_ = 1 + std::max(text.size(), columns);
    }

    [[nodiscard]] std::string_view View() const noexcept { return {bytes_.data(), size_}; }

private:
    std::array<char, LineCapacity> bytes_{};
    std::size_t size_ = 0;
};

} // namespace

ProgressLine::ProgressLine(std::int32_t first, std::int32_t last, ProgressTerminal& terminal,
                           ProgressClock clock) noexcept
    : work_(first, last), terminal_(terminal), clock_(clock), start_(clock()),
      nextDraw_(start_ + FirstDrawAfter), watched_(terminal.IsWatched()) {}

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
    const std::size_t room = Room();
    const ProgressText text(
        {work_.ShareThrough(scannedThrough), linesSoFar, ElapsedMilliseconds(start_, now)}, room);
    Draw(text.View(), room);
}

std::size_t ProgressLine::Room() noexcept {
    const std::size_t columns = terminal_.Columns();
    return columns == 0 ? ProgressText::Capacity : std::min(columns - 1, ProgressText::Capacity);
}

void ProgressLine::Draw(std::string_view text, std::size_t room) noexcept {
    // What was drawn beyond the room of a window made narrower is cut off or wrapped out of
    // reach; blanks there would wrap and leave a row behind.
    const std::size_t stale = std::min(drawnColumns_, room);
    const std::size_t columns = std::max(text.size(), stale);
    if (columns == 0) {
        return;
    }
    // Armed before the first drawing, so that Ctrl+C in the middle of it finds the line blanked.
    terminal_.BlankOnInterrupt(columns);
    terminal_.Draw(Drawing(text, stale).View());
    drawnColumns_ = columns;
}

void ProgressLine::Erase() noexcept {
    if (drawnColumns_ != 0) {
        const rtl::BlankingText blanks = rtl::BlankingTextFor(std::min(drawnColumns_, Room()));
        terminal_.Draw({blanks.bytes.data(), blanks.size});
        terminal_.KeepOnInterrupt();
        drawnColumns_ = 0;
    }
    watched_ = false;
}

} // namespace run
