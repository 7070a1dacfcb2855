// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include "support/Files.h"

#include <filesystem>
#include <string>

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string rather
        // than a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "primerange-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() { std::filesystem::remove_all(path_); }

    [[nodiscard]] std::string File(const std::string& name) const { return path_ / name; }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no argument.
    [[nodiscard]] std::size_t EntryCount() const { return ::EntryCount(path_); }

private:
    std::filesystem::path path_;
};
