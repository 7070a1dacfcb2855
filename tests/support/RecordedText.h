// A text sink that records what it takes, for the scan's tests: its text, its lines, and whether
// two callers ever overlapped.
#pragma once

#include "rtl/TextSink.h"

#include <atomic>
#include <cstddef>
#include <string>

class RecordedText final : public rtl::TextSink {
public:
    // Takes every piece, or stops taking at the piece numbered failingPiece (from 1), as a full
    // disk would.
    explicit RecordedText(std::size_t failingPiece = 0) : failingPiece_(failingPiece) {}

    [[nodiscard]] bool IsTaking() const noexcept override { return taking_; }

    void Append(std::span<const char> piece, std::size_t pieceLines) noexcept override {
        if (appending_.exchange(true)) {
            overlapped = true;
        }
        if (taking_ && ++pieces == failingPiece_) {
            taking_ = false;
        }
        if (taking_) {
            text.append(piece.data(), piece.size());
            lines += pieceLines;
        }
        appending_ = false;
    }

    void Abandon() noexcept override { taking_ = false; }

    std::string text;
    std::size_t lines = 0;
    std::size_t pieces = 0;
    bool overlapped = false;

private:
    std::size_t failingPiece_;
    std::atomic<bool> taking_ = true;
    std::atomic<bool> appending_ = false;
};
