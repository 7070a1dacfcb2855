#include "rtl/SaveLines.h"

#include "rtl/FileReplace.h"

#include <algorithm>
#include <memory>
#include <span>

namespace rtl {

namespace {

// Large enough that the writes' cost per call vanishes, small enough to stay in the cache.
constexpr std::size_t RenderBufferSize = std::size_t{1} << 20;

// The list's text, rendered into a buffer no larger than the text (but large enough for any
// numbered line) as the writer asks for it.
class RenderedLines final : public TextSource {
public:
    explicit RenderedLines(const TStringList& lines)
        : size_(static_cast<std::size_t>(std::clamp<std::uint64_t>(
              lines.TextSize(), TStringList::LongestNumberedLine, RenderBufferSize))),
          buffer_(std::make_unique_for_overwrite<char[]>(size_)), cursor_(lines) {}

    [[nodiscard]] std::span<const char> NextPiece() override {
        return {buffer_.get(), cursor_.Fill({buffer_.get(), size_})};
    }

private:
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    TStringList::TextCursor cursor_;
};

} // namespace

void SaveLinesToFile(const TStringList& lines, const std::string& path) {
    RenderedLines text(lines);
    ReplaceFileContent(path, text);
}

} // namespace rtl
