#include "run/ProgressText.h"

#include "run/TimeUnits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace run {

namespace {

constexpr double TenthsOfPercent = 1000.0;

// The time the rest takes at the pace so far, in milliseconds.
std::int64_t RemainingMilliseconds(const ProgressFigures& figures) noexcept {
    const auto elapsed = static_cast<double>(figures.elapsedMilliseconds);
    return std::llround(elapsed * (1.0 - figures.share) / figures.share);
}

} // namespace

ProgressText::ProgressText(const ProgressFigures& figures, std::size_t mostColumns) noexcept {
    for (const Detail firstShown : {Detail::Lines, Detail::Elapsed, Detail::Left, Detail::None}) {
        Render(figures, firstShown);
        if (size_ <= mostColumns) {
            return;
        }
    }
    size_ = 0;
}

void ProgressText::Render(const ProgressFigures& figures, Detail firstShown) noexcept {
    size_ = 0;
    AppendShare(figures.share);
    if (firstShown <= Detail::Lines) {
        Append(", ");
        AppendNumber(figures.lines);
        Append(" lines");
    }
    if (firstShown <= Detail::Elapsed) {
        Append(", ");
        AppendDuration(figures.elapsedMilliseconds);
        Append(" elapsed");
    }
    if (firstShown <= Detail::Left) {
        AppendTimeLeft(figures);
    }
}

void ProgressText::AppendShare(double share) noexcept {
    const auto tenths =
        static_cast<std::int64_t>(std::floor(std::clamp(share, 0.0, 1.0) * TenthsOfPercent));
    AppendNumber(tenths / 10);
    Append(".");
    AppendNumber(tenths % 10);
    Append("% done");
}

void ProgressText::AppendTimeLeft(const ProgressFigures& figures) noexcept {
    if (figures.share > 0.0) {
        Append(", about ");
        AppendDuration(RemainingMilliseconds(figures));
        Append(" left");
    } else {
        Append(", estimating");
    }
}

void ProgressText::Append(std::string_view piece) noexcept {
    const std::size_t fits = std::min(piece.size(), Capacity - size_);
    std::copy_n(piece.begin(), fits, text_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += fits;
}

void ProgressText::AppendNumber(std::int64_t number, int leastDigits) noexcept {
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    const auto length = static_cast<int>(end - digits.data());
    for (int pad = length; pad < leastDigits; ++pad) {
        Append("0");
    }
    Append({digits.data(), static_cast<std::size_t>(length)});
}

void ProgressText::AppendDuration(std::int64_t milliseconds) noexcept {
    const std::int64_t seconds = std::max<std::int64_t>(milliseconds, 0) / MillisecondsPerSecond;
    if (seconds >= SecondsPerHour) {
        AppendNumber(seconds / SecondsPerHour);
        Append(":");
        AppendNumber(seconds % SecondsPerHour / SecondsPerMinute, 2);
    } else {
        AppendNumber(seconds / SecondsPerMinute);
    }
    Append(":");
    AppendNumber(seconds % SecondsPerMinute, 2);
}

} // namespace run
