// Standard output and error through their handles.
#include "rtl/StandardStreams.h"
#include "windows/SystemCalls.h"
#include "windows/WindowsApi.h"

namespace rtl {

// The table is made of this system's own codes.
std::int32_t InOutTableCodeOf(std::int32_t systemCode) noexcept {
    return systemCode;
}

StreamKind StandardOutputKind() noexcept {
    switch (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE))) {
    case FILE_TYPE_CHAR:
        return StreamKind::CharacterDevice;
    case FILE_TYPE_UNKNOWN:
        return StreamKind::Unknown;
    default:
        return StreamKind::Other;
    }
}

std::int32_t WriteStandardOutput(std::span<const char> bytes) noexcept {
    return static_cast<std::int32_t>(windows::WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes));
}

void WriteStandardError(std::span<const char> bytes) noexcept {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    static_cast<void>(windows::Calls().writeFile(
        error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// The bounded form of CharToOemA: the same conversion, for text that holds no NUL at its end.
void ConvertToConsoleCodePage(std::span<char> text) noexcept {
    ::CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
}

} // namespace rtl
