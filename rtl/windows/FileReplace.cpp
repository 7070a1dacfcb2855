// Rule: Win32 only. Replacing a file through a temporary file beside it, renamed over it in one
// step where the new file carries the old one's identity, writing it in place where it cannot.
#include "rtl/FileReplace.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "windows/HeldInterrupts.h"
#include "windows/ReplaceSteps.h"
#include "windows/SharingWait.h"
#include "windows/SystemCalls.h"
#include "windows/WidePath.h"

#include <array>

namespace rtl::windows {

namespace {

constexpr DWORD SystemTextSize = 256;

// The system's text for code in the default language; empty when it has none or the text
// does not fit.
std::string SystemErrorText(DWORD code) {
    std::array<char, SystemTextSize> text{};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text.data(), SystemTextSize, nullptr);
    return {text.data(), length};
}

// Windows refuses to open a read-only file for writing; Wine leaves that to the Unix
// permission, which root passes, so the attribute is asked as well.
[[nodiscard]] bool IsReadOnly(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(file, &information) != FALSE &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

[[nodiscard]] bool WriteAndFlush(HANDLE file, TextSource& text) {
    return WriteEveryPiece(text,
                           [file](std::span<const char> piece) { return WriteAll(file, piece); }) &&
           Calls().flushFileBuffers(file) != FALSE;
}

} // namespace

void RaiseCreateError(const std::string& shownPath, DWORD code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, SystemErrorText(code)));
}

void RaiseWriteError() {
    Raise<EWriteError>("Stream write error");
}

OpenedFile OpenForOverwrite(const std::wstring& target, Sharing sharing) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        handle = Calls().createFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    };
    const DWORD code = sharing == Sharing::WaitedOut ? WaitingOutSharing(open) : open();
    if (code == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (code != 0) {
        return {.file = FileHandle{}, .failure = code};
    }
    OpenedFile opened{.file = FileHandle(handle), .failure = 0};
    if (IsReadOnly(opened.file.Get())) {
        return {.file = FileHandle{}, .failure = ERROR_ACCESS_DENIED};
    }
    return opened;
}

// The system sets the archive attribute as the file is written, so the attributes are given
// again before the move.
void PlaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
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

bool IsReplaceable(const std::optional<FileIdentity>& identity) {
    return identity && identity->links == 1;
}

} // namespace rtl::windows

namespace rtl {

namespace {

using windows::FileHandle;
using windows::FileIdentity;
using windows::RaiseCreateError;
using windows::TemporaryFile;

// The old file, held without sharing, is emptied and overwritten, as a plain overwrite does.
// From the emptying to the close the ending console events wait, so that an interruption
// leaves the old text or the whole new one.
void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text) {
    const windows::HeldInterrupts held;
    const LARGE_INTEGER start{};
    if (::SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) == FALSE ||
        ::SetEndOfFile(file.Get()) == FALSE) {
        RaiseCreateError(shownPath, ::GetLastError());
    }
    if (!windows::WriteAndFlush(file.Get(), text) || !file.Close()) {
        windows::RaiseWriteError();
    }
}

void ReplaceNewFile(const std::wstring& target, const std::string& shownPath, TextSource& text) {
    TemporaryFile temporary(target);
    if (temporary.Failure() != 0) {
        RaiseCreateError(shownPath, temporary.Failure());
    }
    windows::PlaceThroughTemporary(temporary, target, std::nullopt, text);
}

// The careful editor's rule: only a file of one name whose identity a new file carries in a
// directory that takes a new file is replaced by a rename; anything else is written in place.
void ReplaceExistingFile(FileHandle& existing, const std::string& shownPath, TextSource& text) {
    const std::optional<FileIdentity> identity = windows::IdentityOf(existing.Get());
    if (windows::IsReplaceable(identity)) {
        TemporaryFile temporary(identity->finalPath);
        if (temporary.Failure() != 0 && temporary.Failure() != ERROR_ACCESS_DENIED) {
            RaiseCreateError(shownPath, temporary.Failure());
        }
        if (temporary.Failure() == 0 && windows::CarryIdentity(temporary.Handle(), *identity)) {
            static_cast<void>(existing.Close());
            windows::PlaceThroughTemporary(temporary, identity->finalPath, identity, text);
            return;
        }
    }
    WriteInPlace(existing, shownPath, text);
}

} // namespace

void ReplaceFileContent(const std::string& path, TextSource& text) {
    const std::wstring target = windows::FileSystemPath(path);
    if (target.empty()) {
        RaiseCreateError(path, ::GetLastError());
    }
    const std::string shownPath = windows::ShownPath(target);
    windows::OpenedFile existing = windows::OpenForOverwrite(target, windows::Sharing::WaitedOut);
    if (existing.failure != 0) {
        RaiseCreateError(shownPath, existing.failure);
    }
    if (existing.file.IsOpen()) {
        ReplaceExistingFile(existing.file, shownPath, text);
    } else {
        ReplaceNewFile(target, shownPath, text);
    }
}

} // namespace rtl
