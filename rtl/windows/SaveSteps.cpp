// The save's create error, with the system's own text for the reason, and its writing of a text.
#include "windows/SaveSteps.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "windows/SystemCalls.h"

#include <array>
#include <span>

namespace rtl::windows {

namespace {

constexpr DWORD SystemTextSize = 256;

// The system's text for code in the default language; empty when it has none or the text
// does not fit.
std::string SystemErrorText(DWORD code) {
    std::array<char, SystemTextSize> text{};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text.data(), SystemTextSize, nullptr);
    return {text.data(), length};
}

} // namespace

void RaiseCreateError(const std::string& shownPath, DWORD code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, SystemErrorText(code)));
}

bool WriteAndFlush(HANDLE file, TextSource& text) {
    return WriteEveryPiece(text,
                           [file](std::span<const char> piece) { return WriteAll(file, piece); }) &&
           Calls().flushFileBuffers(file) != FALSE;
}

} // namespace rtl::windows
