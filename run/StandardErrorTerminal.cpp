// Standard error as the progress line's terminal.
#include "run/StandardErrorTerminal.h"

#include "rtl/StandardStreams.h"
#include "rtl/Terminal.h"

#include <cstdlib>

namespace run {

namespace {

class StandardError final : public ProgressTerminal {
public:
    bool IsWatched() noexcept override { return rtl::StandardErrorIsTerminal(); }
    std::size_t Columns() noexcept override { return rtl::StandardErrorColumns(); }
    void Draw(std::string_view bytes) noexcept override {
        rtl::WriteStandardError({bytes.data(), bytes.size()});
    }
    // A terminal that names its type, as every terminal emulator does, takes ECMA-48's erase in
    // display; a "dumb" one and a console that names none are given plain text only.
    std::string_view EraseBelow() noexcept override {
        const char* const type = std::getenv("TERM");
        const bool named = type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
        return named ? "\x1b[J" : "";
    }
    void BlankOnInterrupt(std::size_t columns) noexcept override {
        rtl::BlankLineOnInterrupt(columns);
    }
    void KeepOnInterrupt() noexcept override { rtl::KeepLineOnInterrupt(); }
};

} // namespace

ProgressTerminal& StandardErrorTerminal() noexcept {
    // Built on the first call and kept to the end of the process, so the reference outlives any
    // progress line that holds it.
    static StandardError standardError;
    return standardError;
}

} // namespace run
