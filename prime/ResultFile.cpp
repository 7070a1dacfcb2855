#include "prime/ResultFile.h"

#include "rtl/SaveLines.h"

namespace prime {

namespace {

// A range that reaches a negative number fails before any line and leaves the file untouched,
// and an empty one has no lines to take: both are saved whole, as any range where the file
// cannot take lines while they are found.
std::unique_ptr<rtl::StreamedReplacement> BeginReplacement(std::int32_t first, std::int32_t last,
                                                           const std::string& path) {
    if (first < 0 || last < first) {
        return nullptr;
    }
    return rtl::BeginReplacement(path);
}

std::string PathOf(std::string_view directory) {
    std::string path(directory);
    path.append(ResultFileName);
    return path;
}

} // namespace

ResultFile::ResultFile(std::string_view directory, std::int32_t first, std::int32_t last)
    : path_(PathOf(directory)), begun_(BeginReplacement(first, last, path_)) {}

void ResultFile::Save(std::string_view lastLine) {
    lines_.Add(lastLine);
    rtl::SaveLinesToFile(lines_, path_, begun_.get());
}

} // namespace prime
