// The table of replaceable system calls, and the whole write over it.
#include "windows/SystemCalls.h"

#include <algorithm>

namespace rtl::windows {

namespace {

// Well below what a DWORD counts, so that no piece comes near the limit.
constexpr std::size_t LargestPiece = std::size_t{1} << 30U;

} // namespace

SystemCalls& Calls() noexcept {
    static SystemCalls calls;
    return calls;
}

DWORD WriteAll(HANDLE file, std::span<const char> bytes) noexcept {
    while (!bytes.empty()) {
        const auto count = static_cast<DWORD>(std::min(bytes.size(), LargestPiece));
        DWORD written = 0;
        if (Calls().writeFile(file, bytes.data(), count, &written, nullptr) == FALSE) {
            return ::GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        bytes = bytes.subspan(std::min<DWORD>(written, count));
    }
    return 0;
}

} // namespace rtl::windows
