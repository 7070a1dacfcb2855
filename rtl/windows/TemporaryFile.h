// The temporary file that takes a file's new content beside it.
#pragma once

#include "windows/WindowsApi.h"

#include <string>

namespace rtl::windows {

// A temporary file beside its target, marked right after its making to vanish when it is
// closed, so that not even a killed process leaves it behind (only a kill in the instant
// between the two, or between the unmarking and the rename, can; Ctrl+C waits for those
// instants); removed by name too unless it has been moved into place. FILE_FLAG_DELETE_ON_CLOSE
// would close that instant, but no later call can take it back before the rename.
class TemporaryFile {
public:
    // Makes it exclusively beside target, named after it, so that nothing already standing
    // under its name is followed or overwritten. Failure() tells the code when it could not be
    // made or marked.
    explicit TemporaryFile(const std::wstring& target);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Closes the file, then removes it by name unless it has been moved into place; a failure
    // of either goes unreported. (Removing it first would fail: it is open without sharing.)
    ~TemporaryFile();

    [[nodiscard]] DWORD Failure() const noexcept { return failure_; }
    [[nodiscard]] HANDLE Handle() const noexcept { return handle_; }

    // Renames it over destination in one step, waiting out another run's hold on it. Gives 0
    // or the system's code; the file is kept only when that is 0, and is otherwise marked to
    // vanish again.
    [[nodiscard]] DWORD MoveOver(const std::wstring& destination);

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring path_; // its full path, empty until it is made
    bool moved_ = false;
    DWORD failure_ = 0;
};

} // namespace rtl::windows
