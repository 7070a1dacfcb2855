// Where the file a path names is: the path made absolute as a failure names it, the file at the
// end of its symbolic links, and the directory that holds that file.
#pragma once

#include <string>

namespace rtl::posix {

struct FileLocation {
    // The path made absolute; relative as given where the current directory is too deep for the
    // system to name (the file is still written there, relative to it).
    std::string shownPath;
    // The file a plain overwrite of the path would write: the path itself, or the end of its
    // chain of symbolic links.
    std::string target;
    // The directory that holds target, "." for a bare name.
    std::string directory;
};

// Where the file at path is. Sets refusal to the errno for which no file there may be written,
// and then leaves the location incomplete: no current directory to take a relative path from
// (as in a removed directory), a link that cannot be read or is too long, a loop of links
// (ELOOP). shownPath is set in any case. Raises nothing but std::bad_alloc.
[[nodiscard]] FileLocation LocateFile(const std::string& path, int& refusal);

} // namespace rtl::posix
