// Replacing a file with a text in memory, as the tests of ReplaceFileContent do.
#pragma once

#include "rtl/FileReplace.h"
#include "rtl/TextSource.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Pieces = std::vector<std::span<const char>>;

// A text already in memory as a sequence of pieces; empty pieces in it are skipped.
class PieceSequence final : public rtl::TextSource {
public:
    explicit PieceSequence(std::span<const std::span<const char>> pieces) noexcept
        : pieces_(pieces) {}

    [[nodiscard]] std::span<const char> NextPiece() override {
        while (next_ < pieces_.size()) {
            const std::span<const char> piece = pieces_[next_++];
            if (!piece.empty()) {
                return piece;
            }
        }
        return {};
    }

private:
    std::span<const std::span<const char>> pieces_;
    std::size_t next_ = 0;
};

// Makes the file at path hold text through ReplaceFileContent, raising as it does.
inline void ReplaceText(const std::string& path, std::string_view text) {
    const Pieces pieces{std::span<const char>(text.data(), text.size())};
    PieceSequence source(pieces);
    rtl::ReplaceFileContent(path, source);
}

// A fresh directory for each test, and the name of the result file in it.
class ReplaceFileContentTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    std::string result = directory.File("result.txt");
};
