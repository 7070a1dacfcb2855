// The save's two writers, over the replaceable calls.
#include "windows/TemporaryReplacement.h"
#include "windows/HeldSignals.h"
#include "windows/SaveSteps.h"
#include "windows/SystemCalls.h"
#include "windows/WidePath.h"

namespace rtl::windows {

namespace {

[[nodiscard]] bool WriteAndFlush(HANDLE file, TextSource& text) {
    return WriteEveryPiece(text,
                           [file](std::span<const char> piece) { return WriteAll(file, piece); }) &&
           Calls().flushFileBuffers(file) != FALSE;
}

} // namespace

void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text) {
    const HeldSignals held;
    const LARGE_INTEGER start{};
    if (Calls().setFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) == FALSE ||
        Calls().setEndOfFile(file.Get()) == FALSE) {
        RaiseCreateError(shownPath, ::GetLastError());
    }
    if (!WriteAndFlush(file.Get(), text) || !file.Close()) {
        RaiseWriteError();
    }
}

void ReplaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                             const std::optional<FileIdentity>& identity, TextSource& text) {
    if (!WriteAndFlush(temporary.Handle(), text)) {
        RaiseWriteError();
    }
    if (identity && !SetAttributesAndCreationTime(temporary.Handle(), *identity)) {
        RaiseCreateError(ShownPath(destination), ::GetLastError());
    }
    if (const DWORD failure = temporary.MoveOver(destination); failure != 0) {
        RaiseCreateError(ShownPath(destination), failure);
    }
}

} // namespace rtl::windows
