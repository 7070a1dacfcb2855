// An open file of the save that closes itself, through the replaceable calls.
#pragma once

#include "windows/SystemCalls.h"
#include "windows/WindowsApi.h"

#include <utility>

namespace rtl::windows {

// An open file, closed when it goes out of scope unless closed before; a failure of that
// closing goes unreported.
class FileHandle {
public:
    FileHandle() noexcept = default;
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&&) = delete;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) {
            Calls().closeHandle(handle_);
        }
    }

    [[nodiscard]] HANDLE Get() const noexcept { return handle_; }
    [[nodiscard]] bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

    // Closes it, telling whether the system closed it cleanly.
    [[nodiscard]] bool Close() noexcept {
        return Calls().closeHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace rtl::windows
