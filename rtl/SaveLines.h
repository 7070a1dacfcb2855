// Saving a string list to a file.
#pragma once

#include "rtl/StringList.h"

#include <string>
#include <string_view>

namespace rtl {

// The EFCreateError message for a file at absolutePath that could not be created:
// Cannot create file "<absolutePath>". <systemText>, where systemText loses its trailing
// control characters, blanks and full stops, and is left out when longer than 255 bytes.
[[nodiscard]] std::string FileCreateErrorMessage(std::string_view absolutePath,
                                                 std::string_view systemText);

// Replaces the file at path with the list's lines, each followed by CR LF. The text is rendered
// a piece at a time into one buffer of at most 1 MiB, allocated before the file is touched, so
// that exhausted memory (std::bad_alloc) leaves the file as it was. Raises as ReplaceFile does.
void SaveLinesToFile(const TStringList& lines, const std::string& path);

} // namespace rtl
