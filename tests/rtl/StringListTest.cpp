// The list of lines: appending plain and numbered lines, their count, size and text, and a
// cursor that starts at a later line.
#include "rtl/StringList.h"
#include "support/ListText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Largest = std::numeric_limits<std::uint32_t>::max();

std::string NumberedLine(std::uint64_t counter, const std::string& separator, std::uint64_t value) {
    return std::to_string(counter) + separator + std::to_string(value) + "\r\n";
}

TEST(TStringList, AnEmptyListSavesNothing) {
    const rtl::TStringList list;
    EXPECT_EQ(list.Count(), 0U);
    EXPECT_EQ(list.TextSize(), 0U);
    EXPECT_EQ(ListText(list), "");
    EXPECT_EQ(RenderedInPieces(list, rtl::TStringList::LongestNumberedLine), "");
}

TEST(TStringList, KeepsLinesInOrderEachWithCrLf) {
    rtl::TStringList list;
    list.Add("1: 0");
    list.Add("");
    list.Add("1: 0");
    EXPECT_EQ(list.Count(), 3U);
    EXPECT_EQ(ListText(list), "1: 0\r\n\r\n1: 0\r\n");
    EXPECT_EQ(list.TextSize(), ListText(list).size());
}

// Many lines of varying length, one longer than any block, must come back byte for byte, also
// through buffers that end inside a line.
TEST(TStringList, SavesManyLinesAcrossBlocksExactly) {
    rtl::TStringList list;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        const std::string line = std::to_string(i) + ": " + std::string(i % 37, 'x');
        list.Add(line);
        expected += line + "\r\n";
    }
    const std::string huge(3 << 20, 'h');
    list.Add(huge);
    expected += huge + "\r\n";
    list.Add("last");
    expected += "last\r\n";

    EXPECT_EQ(list.Count(), 200002U);
    EXPECT_EQ(list.TextSize(), expected.size());
    EXPECT_EQ(ListText(list), expected);
    EXPECT_EQ(RenderedInPieces(list, 1000), expected);
}

// A long numbered run, rendered from its steps: every counter carry from 9 to 10 up to 999999 to
// 1000000, values that gain digits, steps of 0, just below, at and above the one-byte limit and
// up to the largest, several blocks of steps, and buffers that end where a line would not fit.
TEST(TStringList, RendersANumberedRunAsItsLines) {
    const std::vector<std::uint32_t> steps = {1, 0, 2, 7, 254, 255, 256, 300, 1, 3, 99};
    std::vector<std::uint32_t> values;
    for (std::uint32_t value = 0; values.size() < 1100000;) {
        values.push_back(value);
        value += values.size() % 100000 == 0 ? 65536 : steps[values.size() % steps.size()];
    }
    values.insert(values.end(), {Largest - 3000000000U, Largest - 1, Largest});
    rtl::TStringList list;
    std::string expected;
    std::uint32_t counter = 0;
    for (const std::uint32_t value : values) {
        list.AddNumbered(++counter, ": ", value);
        expected += NumberedLine(counter, ": ", value);
    }

    EXPECT_EQ(list.Count(), 1100003U);
    EXPECT_EQ(list.TextSize(), expected.size());
    EXPECT_EQ(ListText(list), expected);
    for (const std::size_t bufferSize :
         {rtl::TStringList::LongestNumberedLine, std::size_t{63}, std::size_t{64},
          std::size_t{4099}, std::size_t{1} << 20}) {
        SCOPED_TRACE(bufferSize);
        EXPECT_EQ(RenderedInPieces(list, bufferSize), expected);
    }
}

// Whatever breaks a run (a plain line, a counter that skips, a value that goes down, another
// separator) starts a new one; the lines stay in the order they were added.
TEST(TStringList, KeepsNumberedAndPlainLinesInOrder) {
    struct Line {
        bool numbered;
        std::uint32_t counter;
        std::string separator;
        std::uint32_t value;
        std::string plain;
    };
    const std::string longSeparator(rtl::TStringList::LongestSeparator + 1, '=');
    const std::vector<Line> lines = {
        {false, 0, "", 0, "head"},
        {true, 1, ": ", 5, ""},
        {true, 2, ": ", 7, ""},
        {false, 0, "", 0, "0 h elapsed run time is: 00:00:000"},
        {true, 3, ": ", 11, ""},
        {true, 5, ": ", 13, ""},
        {true, 6, ": ", 2, ""},
        {true, 7, " = ", 3, ""},
        {true, 8, "", 4, ""},
        {true, 9, longSeparator, 9, ""},
        {true, 10, longSeparator, 10, ""},
        {true, 0, ": ", 0, ""},
        {true, Largest - 1, "", Largest - 1, ""},
        {true, Largest, "", Largest, ""},
        {false, 0, "", 0, ""},
    };
    rtl::TStringList list;
    std::string expected;
    for (const Line& line : lines) {
        if (line.numbered) {
            list.AddNumbered(line.counter, line.separator, line.value);
            expected += NumberedLine(line.counter, line.separator, line.value);
        } else {
            list.Add(line.plain);
            expected += line.plain + "\r\n";
        }
    }
    EXPECT_EQ(list.Count(), lines.size());
    EXPECT_EQ(list.TextSize(), expected.size());
    EXPECT_EQ(ListText(list), expected);
    EXPECT_EQ(RenderedInPieces(list, rtl::TStringList::LongestNumberedLine), expected);
}

// A buffer too small for the next numbered line gets nothing, and the line is not lost.
TEST(TStringList, KeepsANumberedLineThatDoesNotFit) {
    rtl::TStringList list;
    list.AddNumbered(10, ": ", 1000);
    rtl::TStringList::TextCursor cursor(list);
    std::vector<char> small(9);
    EXPECT_EQ(cursor.Fill(small), 0U);
    std::vector<char> enough(10);
    ASSERT_EQ(cursor.Fill(enough), 10U);
    EXPECT_EQ(std::string(enough.begin(), enough.end()), "10: 1000\r\n");
    EXPECT_EQ(cursor.Fill(enough), 0U);
}

} // namespace

namespace {

// Its lines as the list holds them: a numbered run across several blocks, plain lines, a second
// run and a plain line, as a scan's lines and the elapsed line after them.
struct MixedList {
    MixedList() {
        for (std::uint32_t counter = 1; counter <= 300000; ++counter) {
            Add(counter, ": ", counter * 7 + counter % 300);
        }
        AddPlain("a plain line");
        AddPlain("");
        for (std::uint32_t counter = 5; counter <= 9; ++counter) {
            Add(counter, " - ", 1000 * counter);
        }
        AddPlain("0 h elapsed run time is: 00:00:042");
    }

    void Add(std::uint32_t counter, const std::string& separator, std::uint32_t value) {
        list.AddNumbered(counter, separator, value);
        lines.push_back(NumberedLine(counter, separator, value));
    }
    void AddPlain(const std::string& line) {
        list.Add(line);
        lines.push_back(line + "\r\n");
    }
    [[nodiscard]] std::string TextFrom(std::size_t firstLine) const {
        std::string text;
        for (std::size_t i = firstLine; i < lines.size(); ++i) {
            text += lines[i];
        }
        return text;
    }

    rtl::TStringList list;
    std::vector<std::string> lines;
};

// A cursor that starts at a later line gives exactly the text from there, wherever that line
// lies: inside a run, at a run's first or last line, among plain lines, or past the end.
TEST(TStringList, ACursorFromALaterLineGivesTheTextFromThere) {
    const MixedList mixed;
    const std::size_t count = mixed.lines.size();
    for (const std::size_t firstLine :
         {std::size_t{0}, std::size_t{1}, std::size_t{99999}, std::size_t{299999},
          std::size_t{300000}, std::size_t{300001}, std::size_t{300002}, std::size_t{300004},
          count - 1, count, count + 5}) {
        SCOPED_TRACE(firstLine);
        const std::string expected = mixed.TextFrom(firstLine);
        EXPECT_EQ(RenderedInPieces(mixed.list, 1 << 20, firstLine), expected);
        EXPECT_EQ(RenderedInPieces(mixed.list, rtl::TStringList::LongestNumberedLine, firstLine),
                  expected);
    }
}

} // namespace
