// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include "support/Files.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::random_device random;
        // create_directory gives false when the name is already taken, so new names are drawn
        // until this object has made a directory itself; it can then delete everything in it
        // without touching another's files.
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("primerange-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    // A file a test made read-only is made writable first: Windows removes no read-only file.
    ~TemporaryDirectory() {
        // File system errors are dropped, because an exception leaving a destructor would end the
        // test program. If the walk fails it stops at the end iterator, and the removal is still
        // tried.
        std::error_code ignored;
        for (std::filesystem::recursive_directory_iterator entry(path_, ignored), end; entry != end;
             entry.increment(ignored)) {
            // Setting permissions follows a link by default and would change its target, which may
            // lie outside this directory.
            if (!entry->is_symlink(ignored)) {
                std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] std::string File(const std::string& name) const {
        return (path_ / name).string();
    }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    [[nodiscard]] std::size_t EntryCount() const { return ::EntryCount(path_); }

private:
    std::filesystem::path path_;
};
