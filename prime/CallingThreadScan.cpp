#include "prime/CallingThreadScan.h"

#include "prime/ChunkScan.h"
#include "prime/ResultLine.h"
#include "prime/TextRoom.h"

#include <algorithm>
#include <memory>

namespace prime {

namespace {

// Large enough that a write's cost per call vanishes, small enough to stay in the cache.
constexpr std::size_t PieceSize = std::size_t{1} << 20;

// The lines of the scan as text, gathered into one buffer and handed over a piece at a time.
class LinePieces {
public:
    // Gathers nothing where there is no text to hand them to, or no memory for the buffer (the
    // text is abandoned then, to be written whole after the scan).
    LinePieces(rtl::TextSink* text, std::int32_t counterBefore)
        : text_(text != nullptr && text->IsTaking() ? text : nullptr),
          lines_(ResultLinesAfter(counterBefore)),
          bytes_(text_ != nullptr ? TakeTextRoom(PieceSize) : nullptr), end_(bytes_.get()) {
        if (text_ != nullptr && !bytes_) {
            text_->Abandon();
        }
    }

    // Gathers the line of the next accepted n.
    void Add(std::int32_t n) noexcept {
        if (!bytes_) {
            return;
        }
        if (static_cast<std::size_t>(bytes_.get() + PieceSize - end_) < LongestResultLine) {
            HandOver();
        }
        WriteResultLine(lines_, end_, bytes_.get() + PieceSize, n);
        ++gathered_;
    }

    void HandOver() noexcept {
        if (gathered_ > 0) {
            text_->Append({bytes_.get(), static_cast<std::size_t>(end_ - bytes_.get())}, gathered_);
        }
        end_ = bytes_.get();
        gathered_ = 0;
    }

private:
    rtl::TextSink* text_;
    rtl::NumberedLine lines_;
    TextRoom bytes_;
    char* end_;
    std::size_t gathered_ = 0;
};

} // namespace

void ScanOnCallingThread(std::int32_t first, std::int32_t last, rtl::TStringList& list,
                         ScanProgress* progress, rtl::TextSink* text, std::int32_t counterBefore) {
    const auto buffers = std::make_unique<ChunkBuffers>();
    LinePieces pieces(text, counterBefore);
    std::int32_t counter = counterBefore;
    // Chunk starts are counted in 64 bits, so that the step past the last chunk cannot
    // overflow when last is 2147483647.
    for (std::int64_t start = first; start <= last; start += ChunkSize) {
        const auto chunkFirst = static_cast<std::int32_t>(start);
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(ChunkSize, last - start + 1));
        const std::span<const std::uint8_t> accepted = ScanChunk(chunkFirst, count, *buffers);
        for (std::int32_t i = 0; i < count; ++i) {
            if (accepted[static_cast<std::size_t>(i)] != 0) {
                ++counter;
                AddResultLine(list, counter, chunkFirst + i);
                pieces.Add(chunkFirst + i);
            }
        }
        if (progress != nullptr) {
            progress->Advanced(chunkFirst + (count - 1), counter);
        }
    }
    pieces.HandOver();
}

} // namespace prime
