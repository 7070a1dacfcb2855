// Opening the file at the save's path as an overwrite would, read-only files refused as Windows
// refuses them.
#include "windows/ExistingFile.h"
#include "windows/SharingWait.h"
#include "windows/SystemCalls.h"

namespace rtl::windows {

namespace {

// Windows refuses to open a read-only file for writing; Wine leaves that to the Unix
// permission, which root passes, so the attribute is asked as well.
[[nodiscard]] bool IsReadOnly(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return Calls().getFileInformationByHandle(file, &information) != FALSE &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

OpenedFile OpenForOverwrite(const std::wstring& target, Sharing sharing) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        handle = Calls().createFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    };
    const DWORD code = sharing == Sharing::WaitedOut ? WaitingOutSharing(open) : open();
    if (code == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (code != 0) {
        return {.file = FileHandle{}, .failure = code};
    }
    OpenedFile opened{.file = FileHandle(handle), .failure = 0};
    if (IsReadOnly(opened.file.Get())) {
        return {.file = FileHandle{}, .failure = ERROR_ACCESS_DENIED};
    }
    return opened;
}

} // namespace rtl::windows
