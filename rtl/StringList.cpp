#include "rtl/StringList.h"

#include <algorithm>
#include <cstring>

namespace rtl {

namespace {

// Blocks start small so that a short list costs little and double up to a ceiling, so that the
// slack of a huge list stays below one block.
constexpr std::size_t FirstBlockSize = 256;
constexpr std::size_t LargestBlockSize = std::size_t{1} << 20;

constexpr std::string_view LineBreak = "\r\n";

} // namespace

TStringList::Block& TStringList::BlockWithRoomFor(std::size_t size) {
    if (!blocks_.empty() && blocks_.back().capacity - blocks_.back().used >= size) {
        return blocks_.back();
    }
    const std::size_t grown =
        blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().capacity * 2, LargestBlockSize);
    Block block;
    block.capacity = std::max(grown, size);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
    return blocks_.back();
}

void TStringList::Add(std::string_view line) {
    const std::size_t size = line.size() + LineBreak.size();
    Block& block = BlockWithRoomFor(size);
    char* end = block.bytes.get() + block.used;
    std::memcpy(end, line.data(), line.size());
    std::memcpy(end + line.size(), LineBreak.data(), LineBreak.size());
    block.used += size;
    textSize_ += size;
    ++count_;
}

std::vector<std::span<const char>> TStringList::TextPieces() const {
    std::vector<std::span<const char>> pieces;
    pieces.reserve(blocks_.size());
    for (const Block& block : blocks_) {
        if (block.used != 0) {
            pieces.emplace_back(block.bytes.get(), block.used);
        }
    }
    return pieces;
}

std::string TStringList::Text() const {
    std::string text;
    text.reserve(textSize_);
    for (const std::span<const char> piece : TextPieces()) {
        text.append(piece.data(), piece.size());
    }
    return text;
}

} // namespace rtl
