// The result file's replacement as every system gives it: the new content, and what a failure
// leaves.
#include "rtl/FileReplace.h"
#include "rtl/Exceptions.h"
#include "support/ReplaceText.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

// What every system's ReplaceFileContent promises; the systems' own cases are in their folders.

TEST_F(ReplaceFileContentTest, WritesTheTextOfAllPiecesInOrder) {
    const std::string a = "1: 0\r\n", b = "2: 1\r\n";
    const Pieces pieces{{a.data(), a.size()}, {b.data(), b.size()}};
    PieceSequence source(pieces);
    rtl::ReplaceFileContent(result, source);
    EXPECT_EQ(ReadFileText(result), a + b);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, ReplacesALongerFileWhole) {
    // The old file is far longer than the 5 new bytes, so overwriting it without cutting it short
    // would leave old text behind.
    WriteFileText(result, std::string(10000, 'o'));
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, AnEmptyTextGivesAnEmptyFile) {
    WriteFileText(result, "old");
    ReplaceText(result, "");
    EXPECT_EQ(ReadFileText(result), "");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, AMissingDirectoryIsACreateErrorThatMakesNothing) {
    EXPECT_THROW(ReplaceText(directory.File("no/such/dir/result.txt"), "x"), rtl::EFCreateError);
    EXPECT_EQ(directory.EntryCount(), 0U);
}

// A text whose source fails after its first piece, as one rendered block by block may.
class FailingSource final : public rtl::TextSource {
public:
    [[nodiscard]] std::span<const char> NextPiece() override {
        // The first call gets true and clears the flag, so every later call throws.
        if (std::exchange(first_, false)) {
            return {Piece.data(), Piece.size()};
        }
        throw std::bad_alloc();
    }

private:
    // Static, so the span handed out does not depend on the source's lifetime.
    static constexpr std::string_view Piece = "1: 2\r\n";
    bool first_ = true;
};

TEST_F(ReplaceFileContentTest, ASourceFailingMidwayLeavesTheOldFileAndNoTemporary) {
    WriteFileText(result, "old\r\n");
    FailingSource source;
    // One piece has been handed over before the throw, so writing straight into the old file would
    // have damaged it.
    EXPECT_THROW(rtl::ReplaceFileContent(result, source), std::bad_alloc);
    EXPECT_EQ(ReadFileText(result), "old\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

} // namespace
