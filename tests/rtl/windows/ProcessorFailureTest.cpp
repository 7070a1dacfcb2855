// The errors a processor fault becomes, by exception code.
#include "windows/ProcessorFailure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using rtl::windows::AsException;
using rtl::windows::FailureRecord;
using rtl::windows::ProcessorFailureErrorOf;

// Addresses in the pointer's own width, with the text a message gives each: one in the code
// where an executable is loaded by default, and high ones that only a full-width text shows.
#if UINTPTR_MAX > 0xFFFFFFFFU
constexpr std::uintptr_t Address = 0x140001234;
// Messages give an address in upper-case hexadecimal, filled with zeros to the pointer's width: 16
// digits here, 8 in the 32-bit branch.
constexpr const char* AddressText = "0000000140001234";
// Needs more than 32 bits: cut to its lower half, it would be shown as 0000ABCD.
constexpr std::uintptr_t HighAddress = 0x7FFE0000ABCD;
constexpr const char* HighAddressText = "00007FFE0000ABCD";
constexpr const char* LowAddressText = "0000000000000010";
constexpr const char* NullText = "0000000000000000";
#else
constexpr std::uintptr_t Address = 0x00401234;
constexpr const char* AddressText = "00401234";
// The top bit is set, so the value would turn negative if it were handled as a signed 32-bit
// number.
constexpr std::uintptr_t HighAddress = 0xBFFEABCD;
constexpr const char* HighAddressText = "BFFEABCD";
constexpr const char* LowAddressText = "00000010";
constexpr const char* NullText = "00000000";
#endif

// Leaves the details empty, as for a fault that comes with nothing but its code and place.
FailureRecord Record(std::uint32_t code) {
    return {.code = code, .address = Address, .moduleName = "primerange.exe", .details = {}};
}

TEST(ProcessorFailureErrorOf, NamesEachCodeByItsKindAndMessage) {
    // Several codes share a kind: three give EInvalidOp and two EUnderflow. The last three rows
    // have no kind of their own and become EExternalException, with the code in hexadecimal and no
    // leading zeros, so 0x0000000A reads "A".
    const struct {
        std::uint32_t code;
        const char* kind;
        const char* message;
    } rows[] = {
        {0xC0000090, "EInvalidOp", "Invalid floating point operation"},
        {0xC0000092, "EInvalidOp", "Invalid floating point operation"},
        {0xC000008F, "EInvalidOp", "Invalid floating point operation"},
        {0xC000008E, "EZeroDivide", "Floating point division by zero"},
        {0xC0000091, "EOverflow", "Floating point overflow"},
        {0xC0000093, "EUnderflow", "Floating point underflow"},
        {0xC000008D, "EUnderflow", "Floating point underflow"},
        {0xC0000094, "EDivByZero", "Division by zero"},
        {0xC000008C, "ERangeError", "Range check error"},
        {0xC0000095, "EIntOverflow", "Integer overflow"},
        {0xC0000096, "EPrivilege", "Privileged instruction"},
        {0xC00000FD, "EStackOverflow", "Stack overflow"},
        {0xC000013A, "EControlC", "Control-C hit"},
        {0xC000001D, "EExternalException", "External exception C000001D"},
        {0x0000000A, "EExternalException", "External exception A"},
        {0xE06D7363, "EExternalException", "External exception E06D7363"},
    };
    for (const auto& row : rows) {
        const auto error = ProcessorFailureErrorOf(Record(row.code));
        EXPECT_EQ(AsException(error).KindName(), row.kind) << std::hex << row.code;
        EXPECT_EQ(AsException(error).Message(), row.message) << std::hex << row.code;
        // The error's location has to be the address in the record, where the fault happened, not
        // the place where the error object was made.
        EXPECT_EQ(AsException(error).Location(), Address);
    }
}

// KindName cannot show a base class, so the casts test it: a handler for EIntError must also catch
// a division by zero. A cast of a pointer gives null on a mismatch instead of throwing.
TEST(ProcessorFailureErrorOf, KeepsTheBasesOfTheKinds) {
    const auto divide = ProcessorFailureErrorOf(Record(0xC0000094));
    EXPECT_NE(dynamic_cast<const rtl::EIntError*>(&AsException(divide)), nullptr);
    const auto invalid = ProcessorFailureErrorOf(Record(0xC0000090));
    EXPECT_NE(dynamic_cast<const rtl::EMathError*>(&AsException(invalid)), nullptr);
    const auto overflow = ProcessorFailureErrorOf(Record(0xC00000FD));
    EXPECT_NE(dynamic_cast<const rtl::EExternal*>(&AsException(overflow)), nullptr);
}

TEST(ProcessorFailureErrorOf, TellsWhatAnAccessViolationDid) {
    // Windows reports the kind of access as 0 for reading, 1 for writing and 8 for executing.
    const struct {
        std::uintptr_t access;
        std::uintptr_t target;
        const char* verb;
        const char* target_text;
    } rows[] = {
        {0, 0x10, "Read", LowAddressText},
        {1, 0, "Write", NullText},
        {8, HighAddress, "Execution", HighAddressText},
    };
    for (const auto& row : rows) {
        // The order counts: the kind of access comes first, the address it was aimed at second.
        const std::array<std::uintptr_t, 2> details{row.access, row.target};
        const auto error = ProcessorFailureErrorOf({.code = 0xC0000005,
                                                    .address = Address,
                                                    .moduleName = "primerange.exe",
                                                    .details = details});
        EXPECT_EQ(AsException(error).KindName(), "EAccessViolation");
        // On 64 bits the first row ends as "Access violation at address 0000000140001234 in module
        // 'primerange.exe'. Read of address 0000000000000010". The first address is the code's,
        // the second the data's.
        EXPECT_EQ(AsException(error).Message(), std::string("Access violation at address ") +
                                                    AddressText + " in module 'primerange.exe'. " +
                                                    row.verb + " of address " + row.target_text);
    }
}

TEST(ProcessorFailureErrorOf, SaysLessOfAnAccessViolationWithoutItsDetails) {
    // With no details the whole sentence is dropped, even the address and module that the record
    // does hold.
    const auto error = ProcessorFailureErrorOf(Record(0xC0000005));
    EXPECT_EQ(AsException(error).Message(), "Access violation");
}

} // namespace
