#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TStringList, AnEmptyListSavesNothing) {
    const rtl::TStringList list;
    EXPECT_EQ(list.Count(), 0U);
    EXPECT_EQ(list.TextSize(), 0U);
    EXPECT_TRUE(list.TextPieces().empty());
    EXPECT_EQ(list.Text(), "");
}

TEST(TStringList, KeepsLinesInOrderEachWithCrLf) {
    rtl::TStringList list;
    list.Add("1: 0");
    list.Add("");
    list.Add("1: 0");
    EXPECT_EQ(list.Count(), 3U);
    EXPECT_EQ(list.Text(), "1: 0\r\n\r\n1: 0\r\n");
    EXPECT_EQ(list.TextSize(), list.Text().size());
}

// Many lines of varying length, one longer than any block, must come back byte for byte.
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
    EXPECT_EQ(list.Text(), expected);
    std::size_t pieceBytes = 0;
    for (const auto piece : list.TextPieces()) {
        EXPECT_FALSE(piece.empty());
        pieceBytes += piece.size();
    }
    EXPECT_EQ(pieceBytes, expected.size());
}

} // namespace
