// The progress line on a terminal: when it is drawn, redrawn and erased, and never on a
// file.
#include "run/ProgressLine.h"

#include "support/FakeState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace {

using std::chrono::milliseconds;

struct FakeTime {
    run::RunInstant now;
};

// A plain function, as the line takes it, so the time comes from the innermost FakeState. Being
// noexcept, it would end the program if no such state were alive.
run::RunInstant FakeNow() noexcept {
    return FakeState<FakeTime>::Current().now;
}

// Records what the line draws, as one stream of bytes, and what Ctrl+C would blank. Takes plain
// text only unless given an erase.
class RecordingTerminal final : public run::ProgressTerminal {
public:
    explicit RecordingTerminal(bool watched, std::string_view eraseBelow = {})
        : watched_(watched), eraseBelow_(eraseBelow) {}

    bool IsWatched() noexcept override { return watched_; }
    std::size_t Columns() noexcept override { return width; }
    void Draw(std::string_view bytes) noexcept override { drawn.append(bytes); }
    std::string_view EraseBelow() noexcept override { return eraseBelow_; }
    void BlankOnInterrupt(std::size_t columns) noexcept override { blankedOnInterrupt = columns; }
    void KeepOnInterrupt() noexcept override { blankedOnInterrupt = 0; }

    std::string drawn;
    std::size_t blankedOnInterrupt = 0;
    std::size_t width = 0;

private:
    bool watched_;
    std::string_view eraseBelow_;
};

std::string Blanks(std::size_t count) {
    return std::string(count, ' ');
}

class ProgressLineTest : public testing::Test {
protected:
    void Wait(milliseconds duration) { time->now += duration; }

    // Made before the test body and destroyed after it, so that the clock is there for the whole
    // life of a line declared in the body.
    FakeState<FakeTime> time;
};

// 0..999999 scanned through 4095 after 1 s: a share of work of 2.7e-4, though 0.4% of the
// numbers.
TEST_F(ProgressLineTest, IsDrawnOnlyOnceTheScanHasRunForASecondThenAtMostFourTimesASecond) {
    RecordingTerminal terminal(true);
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    EXPECT_EQ(line.ObserverIfWatched(), &line);
    Wait(milliseconds(999));
    line.Advanced(4095, 500);
    EXPECT_EQ(terminal.drawn, "");
    Wait(milliseconds(1));
    // The position is the same as before and only the time differs, so it is the full second that
    // brings the drawing.
    line.Advanced(4095, 566);
    EXPECT_EQ(terminal.drawn, "\r0.0% done, 566 lines, 0:01 elapsed, about 1:02:11 left");
    terminal.drawn.clear();
    // 249 ms after the last drawing is too soon; the next millisecond completes the quarter
    // second.
    Wait(milliseconds(249));
    line.Advanced(8191, 1030);
    EXPECT_EQ(terminal.drawn, "");
    Wait(milliseconds(1));
    line.Advanced(999999, 78499);
    EXPECT_EQ(terminal.drawn, "\r100.0% done, 78499 lines, 0:01 elapsed, about 0:00 left");
}

TEST_F(ProgressLineTest, OverwritesALongerDrawingWithBlanksAndErasesTheWidestOne) {
    RecordingTerminal terminal(true);
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    Wait(milliseconds(1000));
    line.Advanced(0, 10000000);
    const std::string first = "\r0.0% done, 10000000 lines, 0:01 elapsed, about 111277:46:39 left";
    EXPECT_EQ(terminal.drawn, first);
    // The leading carriage return takes up no column, hence the 1 taken off.
    EXPECT_EQ(terminal.blankedOnInterrupt, first.size() - 1);
    Wait(milliseconds(1000));
    line.Advanced(999999, 10000000);
    const std::string second = "\r100.0% done, 10000000 lines, 0:02 elapsed, about 0:00 left";
    // The first text is 64 columns wide and the second 58, so 6 blanks must follow or the tail of
    // the first would stay on the screen.
    EXPECT_EQ(terminal.drawn, first + second + Blanks(first.size() - second.size()));
    terminal.drawn.clear();
    // Erasing covers the widest drawing, 64 columns, not the last one, and leaves the cursor at
    // the start of the row.
    line.Erase();
    EXPECT_EQ(terminal.drawn, "\r" + Blanks(first.size() - 1) + "\r");
    EXPECT_EQ(terminal.blankedOnInterrupt, 0U);
}

// A window made narrower between drawings gets a shorter line, and blanks only within its width,
// since blanks beyond it would wrap onto a row of their own.
TEST_F(ProgressLineTest, FollowsTheWindowsWidthAtEachDrawingAndAtTheErase) {
    RecordingTerminal terminal(true);
    terminal.width = 100;
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    const std::string wide = "\r0.0% done, 566 lines, 0:01 elapsed, about 1:02:11 left";
    EXPECT_EQ(terminal.drawn, wide);
    terminal.drawn.clear();
    terminal.width = 40;
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    const std::string narrow = "\r0.0% done, about 2:04:23 left";
    EXPECT_EQ(terminal.drawn, narrow + Blanks(39 - (narrow.size() - 1)));
    EXPECT_EQ(terminal.blankedOnInterrupt, 39U);
    terminal.drawn.clear();
    terminal.width = 20;
    line.Erase();
    EXPECT_EQ(terminal.drawn, "\r" + Blanks(19) + "\r");
}

// A terminal that erases below gets each drawing ended by the erase and a return to the line's
// start, so that the rows a narrowed window wraps the last drawing onto lie below the cursor,
// where the next drawing's erase and the final one reach them; no blanks are needed.
TEST_F(ProgressLineTest, EndsEachDrawingWithTheEraseBelowAndReturnsToTheLinesStart) {
    RecordingTerminal terminal(true, "\x1b[J");
    terminal.width = 100;
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    EXPECT_EQ(terminal.drawn, "\r0.0% done, 566 lines, 0:01 elapsed, about 1:02:11 left\x1b[J\r");
    EXPECT_EQ(terminal.blankedOnInterrupt, 54U);
    terminal.drawn.clear();
    terminal.width = 20;
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    EXPECT_EQ(terminal.drawn, "\r0.0% done\x1b[J\r");
    terminal.drawn.clear();
    terminal.width = 9;
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    EXPECT_EQ(terminal.drawn, "\r\x1b[J\r");
    terminal.drawn.clear();
    line.Erase();
    EXPECT_EQ(terminal.drawn, "\r\x1b[J\r");
    EXPECT_EQ(terminal.blankedOnInterrupt, 0U);
}

// Too narrow for the share alone: not a byte, and so nothing to erase.
TEST_F(ProgressLineTest, DrawsNothingInAWindowNarrowerThanTheShare) {
    RecordingTerminal terminal(true);
    terminal.width = 9;
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    line.Erase();
    EXPECT_EQ(terminal.drawn, "");
    EXPECT_EQ(terminal.blankedOnInterrupt, 0U);
}

TEST_F(ProgressLineTest, IsNotDrawnAgainOnceErased) {
    RecordingTerminal terminal(true);
    run::ProgressLine line(0, 999999, terminal, FakeNow);
    Wait(milliseconds(1000));
    line.Advanced(4095, 566);
    line.Erase();
    terminal.drawn.clear();
    Wait(milliseconds(1000));
    // Neither a late report from the scan nor a second Erase may bring the line back, though
    // enough time has passed for a drawing.
    line.Advanced(8191, 1030);
    line.Erase();
    EXPECT_EQ(terminal.drawn, "");
}

// A failure leaves the scan through the line's end, before the report is written.
TEST_F(ProgressLineTest, IsErasedByItsEnd) {
    RecordingTerminal terminal(true);
    {
        run::ProgressLine line(0, 999999, terminal, FakeNow);
        Wait(milliseconds(1000));
        line.Advanced(4095, 566);
        // Cleared while the line is still alive, so that what remains is drawn by its destructor
        // alone.
        terminal.drawn.clear();
    }
    // The text drawn above is 54 columns wide.
    EXPECT_EQ(terminal.drawn, "\r" + Blanks(54) + "\r");
}

// Standard error a file, a pipe or missing: the scan is told nothing, and not a byte is drawn
// however long it runs.
TEST_F(ProgressLineTest, DrawsNothingWhereNoOneWatches) {
    RecordingTerminal terminal(false);
    {
        run::ProgressLine line(0, 999999, terminal, FakeNow);
        EXPECT_EQ(line.ObserverIfWatched(), nullptr);
        for (int second = 1; second <= 5; ++second) {
            Wait(milliseconds(1000));
            // Called even though no observer was offered: the line itself must stay silent.
            line.Advanced(second * 4096, second);
        }
    }
    EXPECT_EQ(terminal.drawn, "");
    EXPECT_EQ(terminal.blankedOnInterrupt, 0U);
}

} // namespace
