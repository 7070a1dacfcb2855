// The error kind and message of each processor failure the system records.
#include "windows/ProcessorFailure.h"
#include "rtl/Convert.h"
#include "windows/WindowsApi.h"

#include <array>
#include <string>

namespace rtl::windows {

namespace {

// The kinds of access an access violation's first parameter names.
constexpr std::uintptr_t WriteAccess = 1;
// AccessViolationMessage words every value but these two as a read.
constexpr std::uintptr_t ExecuteAccess = 8;

// Asks for two digits per byte, so 8 in a 32-bit process and 16 in a 64-bit one.
std::string PointerText(std::uintptr_t address) {
    return IntegerToHex(address, 2 * sizeof address);
}

std::string AccessViolationMessage(const FailureRecord& record) {
    // Both the access kind and the touched address come from details, so a shorter record gets the
    // bare message instead of an index past the span's end.
    if (record.details.size() < 2) {
        return "Access violation";
    }
    const std::uintptr_t access = record.details[0];
    const std::string_view kind = access == WriteAccess     ? "Write"
                                  : access == ExecuteAccess ? "Execution"
                                                            : "Read";
    return "Access violation at address " + PointerText(record.address) + " in module '" +
           std::string(record.moduleName) + "'. " + std::string(kind) + " of address " +
           PointerText(record.details[1]);
}

// E is picked by type, not by conversion from the message, so it must be listed exactly once in
// ProcessorFailureError or this does not compile.
template <class E> ProcessorFailureError Make(std::string message) {
    return ProcessorFailureError(std::in_place_type<E>, std::move(message));
}

ProcessorFailureError ErrorOfCode(const FailureRecord& record) {
    switch (record.code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_INEXACT_RESULT:
        return Make<EInvalidOp>("Invalid floating point operation");
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return Make<EZeroDivide>("Floating point division by zero");
    case EXCEPTION_FLT_OVERFLOW:
        return Make<EOverflow>("Floating point overflow");
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
        return Make<EUnderflow>("Floating point underflow");
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return Make<EDivByZero>("Division by zero");
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return Make<ERangeError>("Range check error");
    case EXCEPTION_INT_OVERFLOW:
        return Make<EIntOverflow>("Integer overflow");
    // The one case that needs more of the record than its code.
    case EXCEPTION_ACCESS_VIOLATION:
        return Make<EAccessViolation>(AccessViolationMessage(record));
    case EXCEPTION_PRIV_INSTRUCTION:
        return Make<EPrivilege>("Privileged instruction");
    case EXCEPTION_STACK_OVERFLOW:
        return Make<EStackOverflow>("Stack overflow");
    case STATUS_CONTROL_C_EXIT:
        return Make<EControlC>("Control-C hit");
    default:
        // Keeps the unlisted code readable in the message: 0xC000001D gives "External exception
        // C000001D".
        return Make<EExternalException>("External exception " + IntegerToHex(record.code, 1));
    }
}

} // namespace

ProcessorFailureError ProcessorFailureErrorOf(const FailureRecord& record) {
    ProcessorFailureError error = ErrorOfCode(record);
    // Set here once for every kind, so the cases of ErrorOfCode need not do it; each alternative
    // must derive from Exception to bind to this parameter.
    std::visit([&record](Exception& kind) { kind.SetLocation(record.address); }, error);
    return error;
}

const Exception& AsException(const ProcessorFailureError& error) {
    // The spelled-out return type matters: without it the lambda would return a sliced copy. The
    // reference points into error and must not outlive it.
    return std::visit([](const Exception& kind) -> const Exception& { return kind; }, error);
}

} // namespace rtl::windows
