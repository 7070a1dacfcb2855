// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Owns the directory on disk: the constructor creates it and the destructor deletes it
// recursively. Copying is disabled because two owners would both delete the same tree.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "primerange-XXXXXX");
        // mkdtemp overwrites the six X characters in place with a unique name, which is why
        // pattern is a modifiable string.
        path_ = ::mkdtemp(pattern.data());
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() { std::filesystem::remove_all(path_); }

    [[nodiscard]] std::string File(const std::string& name) const { return path_ / name; }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    // The names in the directory, to catch leftovers.
    [[nodiscard]] std::size_t EntryCount() const {
        // Counts direct entries without descending. Names that start with a dot are included, so a
        // hidden temporary file counts too.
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
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file on return.
    std::ofstream(path, std::ios::binary) << text;
}
