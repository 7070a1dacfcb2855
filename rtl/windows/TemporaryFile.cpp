// Making the temporary file under a fresh name, marking it to vanish on closing, and renaming it
// over its target.
#include "windows/TemporaryFile.h"
#include "rtl/Convert.h"
#include "rtl/PathText.h"
#include "windows/HeldSignals.h"
#include "windows/SharingWait.h"
#include "windows/SystemCalls.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace rtl::windows {

namespace {

// Bounds the search for a free name; once it is used up, Failure() gives the code of the last
// collision.
constexpr int TemporaryNameAttempts = 100;

[[nodiscard]] DWORD LastErrorUnless(BOOL succeeded) {
    return succeeded != FALSE ? 0 : ::GetLastError();
}

// The temporary's name in target's directory: a dot, target's own name, a dot and hexadecimal
// digits.
[[nodiscard]] std::wstring TemporaryName(const std::wstring& target, DWORD seed) {
    // The directory keeps its closing separator, so the parts simply join: C:\data\a.txt with the
    // seed 0x12AB34CD gives C:\data\.a.txt.12AB34CD.
    const std::wstring_view directory = DirectoryOf(std::wstring_view(target));
    const std::string digits = IntegerToHex(seed, 2 * sizeof seed);
    return std::wstring(directory) + L"." + target.substr(directory.size()) + L"." +
           std::wstring(digits.begin(), digits.end());
}

[[nodiscard]] bool SetDisposition(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{.DeleteFile = static_cast<BOOLEAN>(deleteOnClose)};
    return Calls().setFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                              sizeof disposition) != FALSE;
}

// Renames file over destination in one step, an existing file there included.
[[nodiscard]] DWORD RenameOver(HANDLE file, const std::wstring& destination) {
    // The record counts the name in bytes, not characters: a name of 10 characters has a
    // FileNameLength of 20.
    const std::size_t nameBytes = destination.size() * sizeof(wchar_t);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
    const auto storage = std::make_unique<std::byte[]>(size);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a sized system record.
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.get());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(static_cast<void*>(rename->FileName), destination.data(), nameBytes);
    return LastErrorUnless(
        Calls().setFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size)));
}

} // namespace

TemporaryFile::TemporaryFile(const std::wstring& target) {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const DWORD seed = ::GetCurrentProcessId() ^ static_cast<DWORD>(counter.QuadPart);
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::wstring name = TemporaryName(target, seed + static_cast<DWORD>(attempt));
        // Until it is marked, an interruption would leave it behind.
        const HeldSignals held;
        HANDLE handle =
            Calls().createFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            path_ = std::move(name);
            failure_ = SetDisposition(handle, true) ? 0 : ::GetLastError();
            return;
        }
        failure_ = ::GetLastError();
        if (failure_ != ERROR_FILE_EXISTS && failure_ != ERROR_ALREADY_EXISTS) {
            return;
        }
    }
}

TemporaryFile::~TemporaryFile() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        Calls().closeHandle(handle_);
    }
    if (!path_.empty() && !moved_) {
        Calls().deleteFileW(path_.c_str());
    }
}

// Unmarked, it would stay behind if the process ended before the rename, so the ending console
// events wait from the unmarking until it is renamed or marked again.
DWORD TemporaryFile::MoveOver(const std::wstring& destination) {
    const HeldSignals held;
    if (!SetDisposition(Handle(), false)) {
        return ::GetLastError();
    }
    const DWORD code =
        WaitingOutSharing([&] { return RenameOver(Handle(), destination); }, ERROR_ACCESS_DENIED);
    if (code == 0) {
        moved_ = true;
    } else {
        static_cast<void>(SetDisposition(Handle(), true));
    }
    return code;
}

} // namespace rtl::windows
