// The command-line arguments and the executable's path. Implemented once per system.
#pragma once

#include <string>

namespace rtl {

// Index 0: the full path of the running executable. Index 1 or more: that argument after the
// program's name; empty when there are fewer. Raises nothing but std::bad_alloc.
[[nodiscard]] std::string GetArgument(int index);

} // namespace rtl
