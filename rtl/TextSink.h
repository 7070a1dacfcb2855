// A destination that takes a text's lines in order as they are made, before the whole text is
// known.
#pragma once

#include <cstddef>
#include <span>

namespace rtl {

// Takes pieces of a text in order, from one caller at a time. A piece that cannot be taken ends the
// taking for good: the text is then wanted whole at a later moment, where its failure is met
// again and reported.
class TextSink {
public:
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    virtual ~TextSink() = default;

    // Whether it still takes pieces; may be asked from any thread.
    [[nodiscard]] virtual bool IsTaking() const noexcept = 0;

    // Appends piece, which holds lines whole lines, each with its CR LF. Does nothing once it
    // no longer takes pieces. Never raises.
    virtual void Append(std::span<const char> piece, std::size_t lines) noexcept = 0;

    // Stops the taking, as a failure would, and gives back at once what the pieces taken hold:
    // the text is to be given whole later. May come from any thread, also while a piece is
    // being appended, which it then waits for. Never raises.
    virtual void Abandon() noexcept = 0;

protected:
    TextSink() = default;
};

} // namespace rtl
