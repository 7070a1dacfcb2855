// Saving a string list to a file.
#pragma once

#include "rtl/FileReplace.h"
#include "rtl/StringList.h"

#include <string>

namespace rtl {

// Replaces the file at path with the list's lines, each followed by CR LF. The text is rendered
// a piece at a time into one buffer of at most 1 MiB, allocated with the cursor before the file
// is touched, so that exhausted memory (std::bad_alloc) leaves the file as it was. Where begun
// is given, it holds the list's first lines already, as the replacement of that same path;
// only the lines after them are rendered, to complete it, unless it must be made whole after
// all. Raises as ReplaceFileContent does.
void SaveLinesToFile(const TStringList& lines, const std::string& path,
                     StreamedReplacement* begun = nullptr);

} // namespace rtl
