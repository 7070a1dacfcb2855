// The write in place, over the replaceable calls.
#include "windows/InPlaceWrite.h"
#include "windows/HeldSignals.h"
#include "windows/SaveSteps.h"
#include "windows/SystemCalls.h"

namespace rtl::windows {

// Empties the open file, writes the text and closes it, with held alive until the function is
// left, by return or by raise.
void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text) {
    const HeldSignals held;
    const LARGE_INTEGER start{};
    // The file is cut at its pointer, so the pointer goes to the start first.
    if (Calls().setFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) == FALSE ||
        Calls().setEndOfFile(file.Get()) == FALSE) {
        RaiseCreateError(shownPath, ::GetLastError());
    }
    if (!WriteAndFlush(file.Get(), text) || !file.Close()) {
        RaiseWriteError();
    }
}

} // namespace rtl::windows
