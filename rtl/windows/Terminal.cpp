// Standard error as a console, its width, and blanking its line when Ctrl+C ends the run.
#include "rtl/Terminal.h"
#include "rtl/StandardStreams.h"
#include "windows/WindowsApi.h"

#include <atomic>

namespace rtl {

namespace {

// Read by the handler, which the system runs on a thread of its own.
std::atomic<std::size_t> columnsToBlank{0};
bool blanking = false;

// Blanks the line, then lets the next handler, in the end the system's, end the process.
BOOL WINAPI BlankThenPassOn(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        const BlankingText text = BlankingTextFor(columnsToBlank.load());
        WriteStandardError({text.bytes.data(), text.size});
    }
    return FALSE;
}

} // namespace

bool StandardErrorIsTerminal() noexcept {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return error != nullptr && error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode) != 0;
}

// The window's width, not the buffer's: a line wider than the window is not seen whole.
std::size_t StandardErrorColumns() noexcept {
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &console) == 0) {
        return 0;
    }
    const int columns = console.srWindow.Right - console.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

void BlankLineOnInterrupt(std::size_t columns) noexcept {
    columnsToBlank.store(columns);
    if (!blanking && ::SetConsoleCtrlHandler(BlankThenPassOn, TRUE) != 0) {
        blanking = true;
    }
}

void KeepLineOnInterrupt() noexcept {
    if (blanking) {
        ::SetConsoleCtrlHandler(BlankThenPassOn, FALSE);
        blanking = false;
    }
}

} // namespace rtl
