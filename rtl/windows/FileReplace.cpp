// Rule: Win32 only. Replacing a file through a temporary file beside it, moved over it.
#include "rtl/FileReplace.h"
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "rtl/TemporaryFileGuard.h"
#include "windows/PathText.h"
#include "windows/SystemCalls.h"
#include "windows/WindowsApi.h"

#include <array>
#include <utility>

namespace rtl {

namespace {

constexpr DWORD SystemTextSize = 256;
constexpr int TemporaryNameAttempts = 100;

// The system's text for code in the default language; empty when it has none or the text
// does not fit.
std::string SystemErrorText(DWORD code) {
    std::array<char, SystemTextSize> text{};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text.data(), SystemTextSize, nullptr);
    return {text.data(), length};
}

std::string AbsolutePath(const std::string& path) {
    const DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::string absolute(size, '\0');
    const DWORD length = ::GetFullPathNameA(path.c_str(), size, absolute.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    absolute.resize(length);
    return absolute;
}

[[noreturn]] void RaiseCreateError(const std::string& path, DWORD code) {
    Raise<EFCreateError>(FileCreateErrorMessage(AbsolutePath(path), SystemErrorText(code)));
}

// The directory part of path, as the file system reads it: a forward slash separates too.
std::string FileDirectory(const std::string& path) {
    return std::string(DirectoryPart(path, "\\/:", windows::IsAnsiLeadByte));
}

struct ExistingFile {
    bool exists = false;
    DWORD refusal = 0; // the code a plain overwrite would fail with, or 0
};

// Opens the file at path for writing without sharing, as a plain overwrite would, and closes it
// again: a read-only file, a directory or a file another process holds open without sharing
// refuses with the code an overwrite would meet.
ExistingFile ProbeExisting(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return {.exists = true, .refusal = 0};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
        return {.exists = false, .refusal = 0};
    }
    return {.exists = true, .refusal = code};
}

std::string TemporaryName(DWORD seed) {
    return "~vd" + IntegerToHex(seed, 2 * sizeof seed) + ".tmp";
}

// The files of the system, as the temporary file's guard handles them.
struct SystemFiles {
    using Handle = HANDLE;
    using Name = std::string; // the file's full path

    [[nodiscard]] static Handle NoHandle() noexcept { return INVALID_HANDLE_VALUE; }
    [[nodiscard]] bool Close(Handle file) const noexcept { return ::CloseHandle(file) != FALSE; }
    void Remove(const Name& path) const noexcept { ::DeleteFileA(path.c_str()); }
};

// A temporary file beside its target, removed again unless it has been moved into place. Its
// name is shorter than the result file's, so a path that fits for one fits for the other.
class TemporaryFile {
public:
    // Creates it exclusively, so that nothing already standing under its name is followed or
    // overwritten. Raises EFCreateError naming path.
    explicit TemporaryFile(const std::string& path) : file_(SystemFiles{}) {
        const std::string directory = FileDirectory(path);
        LARGE_INTEGER counter{};
        ::QueryPerformanceCounter(&counter);
        const DWORD seed = ::GetCurrentProcessId() ^ static_cast<DWORD>(counter.QuadPart);
        for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
            std::string name = directory + TemporaryName(seed + static_cast<DWORD>(attempt));
            HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                file_.Hold(handle);
                file_.Named(std::move(name));
                return;
            }
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
                RaiseCreateError(path, code);
            }
        }
        RaiseCreateError(path, ERROR_FILE_EXISTS);
    }

    [[nodiscard]] HANDLE Handle() const noexcept { return file_.Get(); }
    [[nodiscard]] const std::string& Name() const noexcept { return file_.GetName(); }
    [[nodiscard]] bool Close() noexcept { return file_.Close(); }
    void MarkPlaced() noexcept { file_.Placed(); }

private:
    TemporaryFileGuard<SystemFiles> file_;
};

[[nodiscard]] bool WriteText(HANDLE file, TextSource& text) {
    for (std::span<const char> piece = text.NextPiece(); !piece.empty(); piece = text.NextPiece()) {
        if (windows::WriteAll(file, piece) != 0) {
            return false;
        }
    }
    return windows::Calls().flushFileBuffers(file) != FALSE;
}

// An existing file is replaced in its identity (its security, attributes and creation time stay);
// a new one is moved into place. Gives 0 or the system's error code.
DWORD MoveIntoPlace(const std::string& temporary, const std::string& path, bool replacing) {
    const BOOL moved = replacing
                           ? ::ReplaceFileA(path.c_str(), temporary.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                           : ::MoveFileExA(temporary.c_str(), path.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return moved != FALSE ? 0 : ::GetLastError();
}

} // namespace

void ReplaceFile(const std::string& path, TextSource& text) {
    const ExistingFile existing = ProbeExisting(path);
    if (existing.refusal != 0) {
        RaiseCreateError(path, existing.refusal);
    }
    TemporaryFile temporary(path);
    if (!WriteText(temporary.Handle(), text) || !temporary.Close()) {
        Raise<EWriteError>("Stream write error");
    }
    if (const DWORD failure = MoveIntoPlace(temporary.Name(), path, existing.exists);
        failure != 0) {
        RaiseCreateError(path, failure);
    }
    temporary.MarkPlaced();
}

} // namespace rtl
