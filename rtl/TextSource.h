// A text handed over piece by piece, so that a writer never needs the whole of it at once.
#pragma once

#include <cstddef>
#include <span>

namespace rtl {

// Gives a text in order, one piece per call.
class TextSource {
public:
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;
    virtual ~TextSource() = default;

    // The next piece of the text, or an empty piece at its end. A piece stays valid until the
    // next call. May raise; the failure passes through the writer that asked.
    [[nodiscard]] virtual std::span<const char> NextPiece() = 0;

protected:
    TextSource() = default;
};

// A text already in memory as a sequence of pieces; empty pieces in it are skipped.
class PieceSequence final : public TextSource {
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

} // namespace rtl
