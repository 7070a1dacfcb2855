// The ring of a shared scan's texts in flight: each item's lines rendered into space set aside
// in order, handed on in order and given back, round and round.
#pragma once

#include "rtl/MappedMemory.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace prime {

// An item's lines as text in the ring: space set aside from start on (a position counted from
// the ring's beginning, round and round), filled by the thread that renders it.
struct ItemText {
    std::uint64_t start = 0;
    std::size_t space = 0;
    std::size_t size = 0;
    std::int32_t counterBefore = 0;
    std::int32_t lines = 0;
};

// Many items' worth of text at any point of the range, a few MiB. The space is set aside by one
// thread and given back by one at a time, in the same order; the caller guards the giving back
// and IsInTheWay with one lock.
class TextRing {
public:
    static constexpr std::size_t Size = std::size_t{4} << 20;

    // The ring's memory where wanted, none where memory is short or it is not wanted.
    explicit TextRing(bool wanted);

    [[nodiscard]] bool HasMemory() const noexcept { return static_cast<bool>(memory_); }

    // Where text of space bytes (at most Size) goes after what is set aside: a text that would
    // not fit before the ring's end starts at its beginning again. For the one thread that sets
    // space aside.
    [[nodiscard]] std::uint64_t NextStart(std::size_t space) const noexcept;

    // Whether text of space bytes from start would overwrite text not yet given back; where
    // nothing is in flight, nothing stands in the way, wherever it starts.
    [[nodiscard]] bool IsInTheWay(std::uint64_t start, std::size_t space) const noexcept {
        return tail_ != head_ && start + space - tail_ > Size;
    }

    // Sets text's space aside from start (as NextStart gave, once nothing is in the way).
    void SetAside(ItemText& text, std::uint64_t start) noexcept;

    // Renders the lines of the accepted numbers of verdicts (the item's from first on) into
    // text's space and records their size.
    void Render(ItemText& text, std::span<const std::uint64_t> verdicts,
                std::int64_t first) const noexcept;

    [[nodiscard]] std::span<const char> TextOf(const ItemText& text) const noexcept {
        return {At(text.start), text.size};
    }

    // Gives text's space back, the oldest set aside.
    void GiveBack(const ItemText& text) noexcept { tail_ = text.start + text.space; }

private:
    [[nodiscard]] char* At(std::uint64_t position) const noexcept {
        return reinterpret_cast<char*>(memory_.Data()) + position % Size;
    }

    rtl::MappedMemory memory_;
    std::uint64_t head_ = 0;
    std::uint64_t tail_ = 0;
};

} // namespace prime
