// A text handed over piece by piece, so that a writer never needs the whole of it at once.
#pragma once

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

// Hands every piece of text, in order, to writeAll, which writes a whole piece and gives 0 or
// the system's code of its failure; stops at the first failure. Gives whether every piece was
// written. Whatever text raises passes through.
template <class WriteAll> [[nodiscard]] bool WriteEveryPiece(TextSource& text, WriteAll writeAll) {
    for (std::span<const char> piece = text.NextPiece(); !piece.empty(); piece = text.NextPiece()) {
        if (writeAll(piece) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace rtl
