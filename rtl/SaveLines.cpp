#include "rtl/SaveLines.h"

#include <algorithm>
#include <memory>
#include <span>

namespace rtl {

namespace {

// Large enough that the writes' cost per call vanishes, small enough to stay in the cache.
constexpr std::size_t RenderBufferSize = std::size_t{1} << 20;

// The list's text from its line firstLine on (textSize bytes), rendered into a buffer no larger
// than that text (but large enough for any numbered line) as the writer asks for it.
class RenderedLines final : public TextSource {
public:
    RenderedLines(const TStringList& lines, std::uint64_t firstLine, std::uint64_t textSize)
        : size_(static_cast<std::size_t>(std::clamp<std::uint64_t>(
              textSize, TStringList::LongestNumberedLine, RenderBufferSize))),
          buffer_(std::make_unique_for_overwrite<char[]>(size_)), cursor_(lines, firstLine) {}

    [[nodiscard]] std::span<const char> NextPiece() override {
        return {buffer_.get(), cursor_.Fill({buffer_.get(), size_})};
    }

private:
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    TStringList::TextCursor cursor_;
};

} // namespace

void SaveLinesToFile(const TStringList& lines, const std::string& path,
                     StreamedReplacement* begun) {
    if (begun != nullptr && begun->IsTaking() && begun->LinesTaken() <= lines.Count()) {
        RenderedLines rest(lines, begun->LinesTaken(), lines.TextSize() - begun->BytesTaken());
        if (begun->Finish(rest)) {
            return;
        }
    }
    RenderedLines text(lines, 0, lines.TextSize());
    ReplaceFileContent(path, text);
}

} // namespace rtl
