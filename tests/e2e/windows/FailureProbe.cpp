// A program that makes the processor fail in the way its first argument names, for the
// end-to-end cases of processor failures. It starts as the tool does and writes one console
// line, held back unless standard output is a character device, before it fails; a failure
// that the system signals ends it as it ends the tool.
//
// Usage: failure_probe FAILURE [CODE]   (raise takes the exception code in hexadecimal)
//        failure_probe on-a-worker FAILURE [CODE]   (fails on a thread of its own, as the
//        scan's workers would, while the main thread waits for it)
#include "rtl/Arguments.h"
#include "rtl/Console.h"
#include "rtl/Exceptions.h"
#include "rtl/Process.h"
#include "run/EndOfRun.h"
#include "windows/WindowsApi.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

volatile int one = 1;
volatile int zero = 0;
volatile int sink = 0;
int* volatile nowhere = nullptr;
void (*volatile nothingToCall)() = nullptr;
volatile bool deeper = true;

// NOLINTNEXTLINE(misc-no-recursion): recursing without end is the point.
[[gnu::noinline]] int Recurse(int depth) {
    std::array<volatile char, 4096> frame{};
    frame[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

// x87 operations under the control word that traps invalid operations, division by zero and
// overflow; the trap comes with the next floating-point instruction.
void X87(std::string_view operation) {
    const std::uint16_t trapping = 0x1332;
    if (operation == "invalid") {
        asm volatile("fninit\n\tfldcw %0\n\tfld1\n\tfchs\n\tfsqrt\n\tfwait" : : "m"(trapping));
    } else if (operation == "zero-divide") {
        asm volatile("fninit\n\tfldcw %0\n\tfld1\n\tfldz\n\tfdivrp\n\tfwait" : : "m"(trapping));
    }
}

void Raise(const std::string& code) {
    ::RaiseException(static_cast<DWORD>(std::stoul(code, nullptr, 16)), EXCEPTION_NONCONTINUABLE, 0,
                     nullptr);
}

void Fail(std::string_view failure, const std::string& code) {
    if (failure == "write-nowhere") {
        *nowhere = 1;
    } else if (failure == "read-nowhere") {
        sink = *nowhere;
    } else if (failure == "call-nowhere") {
        nothingToCall();
    } else if (failure == "divide-by-zero") {
        sink = one / zero;
    } else if (failure == "stack-overflow") {
        static_cast<void>(Recurse(0));
    } else if (failure == "illegal-instruction") {
        __builtin_trap();
    } else if (failure == "privileged-instruction") {
        asm volatile("hlt");
    } else if (failure.starts_with("x87-")) {
        X87(failure.substr(4));
    } else if (failure == "raise") {
        Raise(code);
    }
}

} // namespace

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv, run::EndAfterFailure);
    rtl::WriteConsoleLine("before the failure");
    if (rtl::GetArgument(1) == "on-a-worker") {
        std::thread worker(Fail, rtl::GetArgument(2), rtl::GetArgument(3));
        worker.join();
    } else {
        Fail(rtl::GetArgument(1), rtl::GetArgument(2));
    }
    rtl::WriteConsoleLine("no failure");
    rtl::EndRun(0);
}
