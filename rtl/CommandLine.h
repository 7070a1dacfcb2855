// Splitting one command-line text into arguments, for systems that hand a process its whole
// command line rather than an argument vector.
#pragma once

#include "rtl/LeadBytes.h"

#include <string>
#include <string_view>

namespace rtl {

// The index-th argument after the program's name (index 0 gives the program's name itself),
// empty when the command line holds fewer arguments. Blanks are bytes 1 to 32; a double quote
// opens a section that runs to the next double quote or to the end, blanks included, and the
// quotes are dropped; a pair of double quotes standing alone is skipped; a backslash is an
// ordinary byte. A double-byte character is taken whole. A NUL byte ends the text.
[[nodiscard]] std::string CommandLineArgument(std::string_view commandLine, int index,
                                              LeadByteTest isLeadByte = NoLeadBytes);

} // namespace rtl
