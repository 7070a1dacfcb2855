// The unhandled-failure filter: each processor failure handled on a thread of its own, its error
// handed to the process's handler.
#include "windows/FailureFilter.h"
#include "rtl/CodeLocation.h"
#include "windows/ProcessorFailure.h"
#include "windows/WindowsApi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace rtl::windows {

namespace {

constexpr std::size_t ModuleNameSize = 261;

SystemFailureHandler failureHandler = nullptr;

using FailureDetails = std::array<std::uintptr_t, EXCEPTION_MAXIMUM_PARAMETERS>;

// The record's parameters as addresses. ULONG_PTR has the width of an address but is another
// type than std::uintptr_t on 32-bit Windows, so they are copied rather than viewed.
std::span<const std::uintptr_t> DetailsOf(const EXCEPTION_RECORD& record, FailureDetails& details) {
    const std::size_t count =
        std::min<DWORD>(record.NumberParameters, EXCEPTION_MAXIMUM_PARAMETERS);
    std::copy_n(std::begin(record.ExceptionInformation), count, details.begin());
    return {details.data(), count};
}

// Turns the failure into its error and hands it on; the handler ends the process.
DWORD WINAPI HandleFailure(LPVOID parameter) {
    const auto& record = *static_cast<const EXCEPTION_RECORD*>(parameter);
    const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
    std::array<char, ModuleNameSize> moduleName{};
    const CodeLocation location = DescribeCodeLocation(address, moduleName);
    FailureDetails details{};
    const ProcessorFailureError error =
        ProcessorFailureErrorOf({.code = record.ExceptionCode,
                                 .address = address,
                                 .moduleName = location.moduleName,
                                 .details = DetailsOf(record, details)});
    failureHandler(AsException(error));
    return 0;
}

// The failing thread's stack may be all but used up (a stack overflow leaves a few pages), so
// the failure is handled on a thread of its own while this one waits for the process to end.
// Only when no thread can be had is it handled on what stack is left.
LONG WINAPI FailureFilter(EXCEPTION_POINTERS* failure) {
    HANDLE handler =
        ::CreateThread(nullptr, 0, HandleFailure, failure->ExceptionRecord, 0, nullptr);
    if (handler == nullptr) {
        HandleFailure(failure->ExceptionRecord);
    }
    ::WaitForSingleObject(handler, INFINITE);
    return EXCEPTION_EXECUTE_HANDLER;
}

// mingw-w64's start-up code wraps main in a filter of its own, which resumes the program after
// these codes instead of letting them reach the process's filter. The program handles none of
// them, so they are taken as they arise.
LONG WINAPI ResumedByTheRuntime(EXCEPTION_POINTERS* failure) {
    switch (failure->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_FLT_STACK_CHECK:
        return FailureFilter(failure);
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
}

} // namespace

void InstallFailureFilter(SystemFailureHandler handler) noexcept {
    failureHandler = handler;
    ::SetUnhandledExceptionFilter(FailureFilter);
    ::AddVectoredExceptionHandler(1, ResumedByTheRuntime);
}

} // namespace rtl::windows
