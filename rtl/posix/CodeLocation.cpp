// Raise sites as offsets from the executable's load address, the form
// `addr2line -e primerange OFFSET` takes.
#include "rtl/CodeLocation.h"
#include "posix/ProcessState.h"
#include "rtl/PathText.h"

#include <algorithm>

// Placed by the linker at the executable's first byte.
extern "C" const char __executable_start; // NOLINT(bugprone-reserved-identifier)

namespace rtl {

CodeLocation DescribeCodeLocation(std::uintptr_t address, std::span<char> storage) noexcept {
    const std::string_view path = posix::State().executablePath;
    const std::string_view name = FileNameOf(path);
    const std::size_t length = std::min(name.size(), storage.size());
    std::copy_n(name.data(), length, storage.data());

    const auto loadAddress = reinterpret_cast<std::uintptr_t>(&__executable_start);
    const std::uint32_t offset =
        address == 0 ? 0 : static_cast<std::uint32_t>(address - loadAddress);
    return {.moduleName = std::string_view(storage.data(), length), .offset = offset};
}

} // namespace rtl
