// The result file's fixed name, in the executable's directory.
#pragma once

#include <string_view>

namespace run {

inline constexpr std::string_view ResultFileName = "vorantek30_dos_lumbra.txt";

} // namespace run
