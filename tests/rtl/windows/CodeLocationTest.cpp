// Raise sites described as the failure report shows them: module and offset.
#include "rtl/CodeLocation.h"
#include "rtl/Exceptions.h"
#include "rtl/Process.h"
#include "windows/WindowsApi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Runs rtl::DescribeCodeLocation on addresses of the running test process and compares the module
// name and offset it gives with what Windows itself reports. The suite first calls
// rtl::StartProcess once, since the program's own name is among the expected results. Addresses
// inside a module count from its load address; an address in no module, or zero, is put down to
// the program.
constexpr std::string_view TestProgram = "rtl_windows_tests.exe";

// StartProcess records the executable's path; a processor failure of a test would end here.
void EndTheTests(const rtl::Exception& error) noexcept {
    std::fprintf(stderr, "%s\n", error.Message().c_str());
    std::_Exit(EXIT_FAILURE);
}

class DescribeCodeLocationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { rtl::StartProcess(0, nullptr, EndTheTests); }

    std::array<char, 261> storage{};
};

// Must stay out of line: inlined, the builtin would give the return address of the test itself,
// not a place inside it.
[[gnu::noinline]] std::uintptr_t HereInTheProgram() {
    return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

// A module handle is the address the module is loaded at; null stands for the executable.
std::uintptr_t LoadAddressOf(const char* module) {
    return reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(module));
}

TEST_F(DescribeCodeLocationTest, NamesTheProgramAndTheOffsetFromItsLoadAddress) {
    const std::uintptr_t address = HereInTheProgram();
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(address, storage);
    EXPECT_EQ(location.moduleName, TestProgram);
    EXPECT_EQ(location.offset, address - LoadAddressOf(nullptr));
}

TEST_F(DescribeCodeLocationTest, NamesASystemLibraryByItsFileName) {
    const auto address = reinterpret_cast<std::uintptr_t>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetTickCount"));
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(address, storage);
    EXPECT_STRCASEEQ(std::string(location.moduleName).c_str(), "kernel32.dll");
    EXPECT_EQ(location.offset, address - LoadAddressOf("kernel32.dll"));
}

TEST_F(DescribeCodeLocationTest, TakesAnAddressOutsideEveryModuleAsOneInTheProgramsCode) {
    const auto heap = std::make_unique<char[]>(16);
    const auto address = reinterpret_cast<std::uintptr_t>(heap.get());
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(address, storage);
    EXPECT_EQ(location.moduleName, TestProgram);
    // Offsets have 32 bits, so the upper half of a 64-bit address is dropped: 0x20012345678 gives
    // 0x12344678.
    EXPECT_EQ(location.offset, static_cast<std::uint32_t>(address - 0x1000));
}

TEST_F(DescribeCodeLocationTest, GivesOffsetZeroForAnUnknownLocation) {
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(0, storage);
    EXPECT_EQ(location.moduleName, TestProgram);
    EXPECT_EQ(location.offset, 0U);
}

TEST_F(DescribeCodeLocationTest, CutsTheNameToTheStorage) {
    std::array<char, 4> small{};
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(HereInTheProgram(), small);
    // Four characters of storage leave "rtl_", with no room taken for a terminator.
    EXPECT_EQ(location.moduleName, TestProgram.substr(0, 4));
}

} // namespace
