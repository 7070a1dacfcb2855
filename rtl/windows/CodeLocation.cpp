// Raise sites named by the module whose image holds them and their offset in it.
#include "rtl/CodeLocation.h"
#include "rtl/PathText.h"
#include "windows/ProcessState.h"
#include "windows/WindowsApi.h"

#include <algorithm>
#include <array>

namespace rtl {

namespace {

// Where no module holds the address, it is taken as one in the executable's code, which begins
// a page after the load address.
constexpr std::uintptr_t CodeStart = 0x1000;
constexpr DWORD ModulePathSize = 261;

struct Module {
    std::string_view path;
    std::uintptr_t base = 0;
};

// The module whose image holds address, its path read into storage; an empty path when the
// address lies in no committed region of a module.
Module ModuleHolding(std::uintptr_t address, std::span<char, ModulePathSize> storage) noexcept {
    MEMORY_BASIC_INFORMATION region{};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the layer hands code addresses on as integers.
    if (::VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == 0 ||
        region.State != MEM_COMMIT) {
        return {};
    }
    const auto base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
    // The executable's own name, recorded whole: GetModuleFileNameA would cut a long path.
    if (region.AllocationBase == ::GetModuleHandleW(nullptr) &&
        !windows::State().executableName.empty()) {
        return {.path = windows::State().executableName, .base = base};
    }
    const DWORD length = ::GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase),
                                              storage.data(), ModulePathSize);
    return {.path = std::string_view(storage.data(), length), .base = base};
}

} // namespace

CodeLocation DescribeCodeLocation(std::uintptr_t address, std::span<char> storage) noexcept {
    std::array<char, ModulePathSize> modulePath{};
    Module module = address == 0 ? Module{} : ModuleHolding(address, modulePath);
    if (module.path.empty()) {
        module = {.path = windows::State().executableName, .base = address == 0 ? 0 : CodeStart};
    }
    const std::string_view name = FileNameOf(module.path);
    const std::size_t length = std::min(name.size(), storage.size());
    std::copy_n(name.data(), length, storage.data());
    return {.moduleName = std::string_view(storage.data(), length),
            .offset = static_cast<std::uint32_t>(address - module.base)};
}

} // namespace rtl
