// The text of the progress line: how far the scan is, what it found, how long it has taken and
// about how long it will still take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace run {

struct ProgressFigures {
    double share = 0.0;     // of the work done, 0 to 1
    std::int32_t lines = 0; // result lines so far
    std::int64_t elapsedMilliseconds = 0;
};

// A rendered line, made without allocating, so that drawing it cannot fail.
class ProgressText {
public:
    static constexpr std::size_t Capacity = 96;

    // "37.4% done, 39512345 lines, 0:45 elapsed, about 1:15 left": the share in tenths of a
    // percent rounded down, durations as m:ss or h:mm:ss, the time left extrapolated from the
    // pace so far ("estimating" while nothing is done). Never longer than mostColumns: where the
    // whole line is longer, the lines go first, then the time elapsed, then the time left, and
    // where even the share alone is longer, the text is empty.
    explicit ProgressText(const ProgressFigures& figures,
                          std::size_t mostColumns = Capacity) noexcept;

    [[nodiscard]] std::string_view View() const noexcept { return {text_.data(), size_}; }

private:
    std::array<char, Capacity> text_{};
    std::size_t size_ = 0;
};

} // namespace run
