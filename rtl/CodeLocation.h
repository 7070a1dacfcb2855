// Naming the place in the program's code where a failure arose. Implemented once per system.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace rtl {

struct CodeLocation {
    std::string_view moduleName; // file name of the module, without its directory
    std::uint32_t offset = 0;    // the address's offset in that module
};

// Describes address (0 when unknown, which gives offset 0), writing the module name into
// storage. Makes no memory request, so it works when memory is exhausted.
[[nodiscard]] CodeLocation DescribeCodeLocation(std::uintptr_t address,
                                                std::span<char> storage) noexcept;

} // namespace rtl
