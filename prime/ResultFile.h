// The result file's one owner: where it lies, its lines, the replacement begun before the scan
// and the save after it.
#pragma once

#include "rtl/FileReplace.h"
#include "rtl/StringList.h"
#include "rtl/TextSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace prime {

inline constexpr std::string_view ResultFileName = "vorantek30_dos_lumbra.txt";

class ResultFile {
public:
    // The file ResultFileName in directory (a path up to its last separator, or empty for the
    // current directory), for the lines of the scan of first..last. How the file is replaced is
    // decided here, once: where the range has lines and the system allows, the replacement
    // begins now, so that the file takes the lines as the scan finds them, with nothing left
    // behind when the process ends at any moment; otherwise the file is made whole at the save,
    // and a range that reaches a negative number fails before it is touched. Raises
    // std::bad_alloc only.
    ResultFile(std::string_view directory, std::int32_t first, std::int32_t last);

    // The list the scan appends its lines to, empty until it does.
    [[nodiscard]] rtl::TStringList& Lines() noexcept { return lines_; }

    // Where the scan hands the lines' text as it makes them; nullptr where the file is made
    // whole at the save.
    [[nodiscard]] rtl::TextSink* Text() const noexcept { return begun_.get(); }

    // Appends lastLine to the lines and replaces the file with them all, each with its CR LF:
    // completes the replacement begun where it took every line so far and the path still leads
    // where it began, and makes the file whole otherwise. Raises as rtl::ReplaceFileContent
    // does, and std::bad_alloc for the line.
    void Save(std::string_view lastLine);

private:
    std::string path_;
    rtl::TStringList lines_;
    std::unique_ptr<rtl::StreamedReplacement> begun_;
};

} // namespace prime
