// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include "support/Files.h"

#include "windows/WindowsApi.h"

#include <filesystem>
#include <string>

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // Shared by all instances in the process, so that each gets its own number; the process id
        // keeps apart test programs that run at the same time.
        static int made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("primerange-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(++made));
        std::filesystem::create_directory(path_);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        // Clears the read-only attribute first, since Windows deletes no read-only file and
        // remove_all would fail on it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(path_);
    }

    [[nodiscard]] std::string File(const std::string& name) const {
        return (path_ / name).string();
    }

    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    [[nodiscard]] std::size_t EntryCount() const { return ::EntryCount(path_); }

private:
    std::filesystem::path path_;
};
