// Turning the system's record of a processor failure into its error kind.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/ExternalErrors.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace rtl::windows {

// What the system records of a processor failure, as far as its error needs it.
struct FailureRecord {
    std::uint32_t code = 0;                  // the exception code
    std::uintptr_t address = 0;              // of the faulting instruction
    std::string_view moduleName;             // of the module that holds that instruction
    std::span<const std::uintptr_t> details; // the code's parameters, as the system gives them
};

using ProcessorFailureError =
    std::variant<EInvalidOp, EZeroDivide, EOverflow, EUnderflow, EDivByZero, ERangeError,
                 EIntOverflow, EAccessViolation, EPrivilege, EStackOverflow, EControlC,
                 EExternalException>;

// The error of the kind the code names, with its message, located at the faulting instruction.
// An access violation tells the address, the module, whether it read, wrote or executed and
// what it touched; a code of no other kind gives EExternalException "External exception <code
// in upper-case hexadecimal>". Raises nothing but std::bad_alloc.
[[nodiscard]] ProcessorFailureError ProcessorFailureErrorOf(const FailureRecord& record);

// The error as its common base.
[[nodiscard]] const Exception& AsException(const ProcessorFailureError& error);

} // namespace rtl::windows
