/*
 * Words the progress line and fits it to the width it is given. The constructor renders the whole
 * text from the figures, then tries again with one more part left out each time, until the result
 * fits. Each try goes through a BoundedText over the same member buffer, so nothing is allocated.
 */
#include "run/ProgressText.h"

#include "run/BoundedText.h"
#include "run/TimeUnits.h"

#include <algorithm>
#include <cmath>

namespace run {

namespace {

constexpr double TenthsOfPercent = 1000.0;

// The parts that can be left out, from the least useful on.
enum class Detail { Lines, Elapsed, Left, None };

// The time the rest takes at the pace so far, in milliseconds.
std::int64_t RemainingMilliseconds(const ProgressFigures& figures) noexcept {
    const auto elapsed = static_cast<double>(figures.elapsedMilliseconds);
    // At a share of 0.25 after 30000 ms this gives 30000 * 0.75 / 0.25 = 90000 ms. The share must
    // be above 0, which AppendTimeLeft checks.
    return std::llround(elapsed * (1.0 - figures.share) / figures.share);
}

void AppendShare(BoundedText& text, double share) noexcept {
    // Rounded down, so that 100.0% appears only at a full share: 0.9996 gives 999 tenths, shown as
    // 99.9%.
    const auto tenths =
        static_cast<std::int64_t>(std::floor(std::clamp(share, 0.0, 1.0) * TenthsOfPercent));
    text.AppendNumber(tenths / 10);
    text.Append(".");
    text.AppendNumber(tenths % 10);
    text.Append("% done");
}

void AppendDuration(BoundedText& text, std::int64_t milliseconds) noexcept {
    // A negative time counts as 0. 125 seconds read 2:05 and 3725 seconds 1:02:05; the minutes are
    // padded only behind hours.
    const std::int64_t seconds = std::max<std::int64_t>(milliseconds, 0) / MillisecondsPerSecond;
    if (seconds >= SecondsPerHour) {
        text.AppendNumber(seconds / SecondsPerHour);
        text.Append(":");
        text.AppendNumber(seconds % SecondsPerHour / SecondsPerMinute, 2);
    } else {
        text.AppendNumber(seconds / SecondsPerMinute);
    }
    text.Append(":");
    text.AppendNumber(seconds % SecondsPerMinute, 2);
}

void AppendTimeLeft(BoundedText& text, const ProgressFigures& figures) noexcept {
    if (figures.share > 0.0) {
        text.Append(", about ");
        AppendDuration(text, RemainingMilliseconds(figures));
        text.Append(" left");
    } else {
        text.Append(", estimating");
    }
}

void Render(BoundedText& text, const ProgressFigures& figures, Detail firstShown) noexcept {
    AppendShare(text, figures.share);
    // The order of Detail decides: a part is shown when firstShown does not lie beyond it, and the
    // share is always shown.
    if (firstShown <= Detail::Lines) {
        text.Append(", ");
        text.AppendNumber(figures.lines);
        text.Append(" lines");
    }
    if (firstShown <= Detail::Elapsed) {
        text.Append(", ");
        AppendDuration(text, figures.elapsedMilliseconds);
        text.Append(" elapsed");
    }
    if (firstShown <= Detail::Left) {
        AppendTimeLeft(text, figures);
    }
}

} // namespace

ProgressText::ProgressText(const ProgressFigures& figures, std::size_t mostColumns) noexcept {
    for (const Detail firstShown : {Detail::Lines, Detail::Elapsed, Detail::Left, Detail::None}) {
        BoundedText text(text_);
        Render(text, figures, firstShown);
        size_ = text.Size();
        if (size_ <= mostColumns) {
            return;
        }
    }
    // Even the share alone is too wide, so the text is empty rather than cut.
    size_ = 0;
}

} // namespace run
