// The progress line: while a person watches the scan on a terminal, one line on standard error,
// redrawn in place, tells how far it is. Wherever standard error is no terminal, nothing.
#pragma once

#include "prime/ScanProgress.h"
#include "run/ScanWork.h"
#include "run/TimeStamps.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace run {

// Where the line is drawn: standard error's terminal, or what a test puts in its place. None of
// it may fail the run.
class ProgressTerminal {
public:
    ProgressTerminal(const ProgressTerminal&) = delete;
    ProgressTerminal& operator=(const ProgressTerminal&) = delete;

    // Whether a person can be watching: the line is drawn only then.
    [[nodiscard]] virtual bool IsWatched() noexcept = 0;
    // How many columns the terminal is wide now; 0 when it does not tell.
    [[nodiscard]] virtual std::size_t Columns() noexcept = 0;
    // Writes bytes as far as the terminal takes them.
    virtual void Draw(std::string_view bytes) noexcept = 0;
    // The control sequence that erases from the cursor to the end of the screen, where the
    // terminal takes one; empty where it takes plain text only. Lasts as long as the terminal.
    [[nodiscard]] virtual std::string_view EraseBelow() noexcept = 0;
    // Until KeepOnInterrupt, Ctrl+C first blanks that many columns of the line.
    virtual void BlankOnInterrupt(std::size_t columns) noexcept = 0;
    virtual void KeepOnInterrupt() noexcept = 0;

protected:
    ProgressTerminal() = default;
    ~ProgressTerminal() = default;
};

// The clock the line's timing reads; ReadRunClock unless a test sets its own.
using ProgressClock = RunInstant (*)() noexcept;

class ProgressLine final : public prime::ScanProgress {
public:
    // Shown only so long after the scan began, so that short runs show nothing.
    static constexpr std::chrono::milliseconds FirstDrawAfter{1000};
    // Redrawn at most this often.
    static constexpr std::chrono::milliseconds RedrawEvery{250};

    // A line for the scan of first..last, which begins now. Asks terminal once whether it is
    // watched and how it erases below; terminal must outlive the line.
    //
    // Where the terminal erases below, each drawing ends with the erase and returns to the
    // line's start, so that a terminal narrowed during the scan, which may rewrap the line onto
    // more rows, still has every row of it below the cursor, where the next drawing or the erase
    // reaches it. Elsewhere the cursor stays at the end of the text.
    ProgressLine(std::int32_t first, std::int32_t last, ProgressTerminal& terminal,
                 ProgressClock clock = ReadRunClock) noexcept;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() override;

    // The observer to hand to the scan: this line while a person watches, else none, so that a
    // scan nobody watches is told nothing.
    [[nodiscard]] prime::ScanProgress* ObserverIfWatched() noexcept;

    // Redraws the line when it is due.
    void Advanced(std::int32_t scannedThrough, std::int32_t linesSoFar) noexcept override;

    // Blanks a line that was drawn and returns to its start, leaving the terminal as it was;
    // the line is not drawn again. Never fails.
    void Erase() noexcept;

private:
    // The columns the line may take now: all but the last, so that it never wraps.
    [[nodiscard]] std::size_t Width() noexcept;
    void Draw(std::string_view text, std::size_t width) noexcept;

    ScanWork work_;
    ProgressTerminal& terminal_;
    ProgressClock clock_;
    RunInstant start_;
    RunInstant nextDraw_;
    bool watched_;
    std::string_view eraseBelow_;
    std::size_t drawnColumns_ = 0;
};

} // namespace run
