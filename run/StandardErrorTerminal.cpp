#include "run/StandardErrorTerminal.h"

#include "rtl/StandardStreams.h"
#include "rtl/Terminal.h"

namespace run {

namespace {

class StandardError final : public ProgressTerminal {
public:
    bool IsWatched() noexcept override { return rtl::StandardErrorIsTerminal(); }
    std::size_t Columns() noexcept override { return rtl::StandardErrorColumns(); }
    void Draw(std::string_view bytes) noexcept override {
        rtl::WriteStandardError({bytes.data(), bytes.size()});
    }
    void BlankOnInterrupt(std::size_t columns) noexcept override {
        rtl::BlankLineOnInterrupt(columns);
    }
    void KeepOnInterrupt() noexcept override { rtl::KeepLineOnInterrupt(); }
};

} // namespace

ProgressTerminal& StandardErrorTerminal() noexcept {
    static StandardError standardError;
    return standardError;
}

} // namespace run
