// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include "rtl/windows/WindowsApi.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        static int made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("primerange-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(++made));
        std::filesystem::create_directory(path_);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(path_);
    }

    [[nodiscard]] std::string File(const std::string& name) const {
        return (path_ / name).string();
    }

    // The names in the directory, to catch leftovers.
    [[nodiscard]] std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                      std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
