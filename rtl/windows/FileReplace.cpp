// Rule: Win32 only. Replacing a file through a temporary file beside it, renamed over it in one
// step where the new file carries the old one's identity, writing it in place where it cannot.
#include "rtl/FileReplace.h"
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"
#include "rtl/TemporaryFileGuard.h"
#include "windows/SystemCalls.h"
#include "windows/WidePath.h"
#include "windows/WindowsApi.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rtl {

namespace {

constexpr DWORD SystemTextSize = 256;
constexpr int TemporaryNameAttempts = 100;
// Another run saving at the same moment holds the file for a few milliseconds: a sharing
// violation is waited out for about a second before it counts.
constexpr ULONGLONG SharingWait = 1000;
constexpr DWORD SharingPause = 10;
constexpr DWORD CarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr SECURITY_INFORMATION CarriedSecurity =
    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
constexpr DWORD FirstFinalPathSize = 512;

using windows::Calls;

// The system's text for code in the default language; empty when it has none or the text
// does not fit.
std::string SystemErrorText(DWORD code) {
    std::array<char, SystemTextSize> text{};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text.data(), SystemTextSize, nullptr);
    return {text.data(), length};
}

[[noreturn]] void RaiseCreateError(const std::string& shownPath, DWORD code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, SystemErrorText(code)));
}

[[noreturn]] void RaiseWriteError() {
    Raise<EWriteError>("Stream write error");
}

[[nodiscard]] DWORD LastErrorUnless(BOOL succeeded) {
    return succeeded != FALSE ? 0 : ::GetLastError();
}

// Gives what operation (0 or a system error code) gives once it meets no sharing violation
// (nor the code conflict, which another program's hold can also give), or after about a
// second of them.
template <class Operation>
DWORD WaitingOutSharing(Operation operation, DWORD conflict = ERROR_SHARING_VIOLATION) {
    const ULONGLONG start = ::GetTickCount64();
    DWORD code = operation();
    while ((code == ERROR_SHARING_VIOLATION || code == conflict) &&
           ::GetTickCount64() - start < SharingWait) {
        ::Sleep(SharingPause);
        code = operation();
    }
    return code;
}

// An open file, closed when it goes out of scope unless closed before.
class FileHandle {
public:
    FileHandle() noexcept = default;
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&&) = delete;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) {
            ::CloseHandle(handle_);
        }
    }

    [[nodiscard]] HANDLE Get() const noexcept { return handle_; }
    [[nodiscard]] bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] bool Close() noexcept {
        return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Windows refuses to open a read-only file for writing; Wine leaves that to the Unix
// permission, which root passes, so the attribute is asked as well.
[[nodiscard]] bool IsReadOnly(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(file, &information) != FALSE &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Opens the file at target for reading and writing without sharing, as a plain overwrite
// would: a read-only file, a directory or a file another process holds refuses with the code
// an overwrite would meet, before anything is written. Gives no file where none is. Raises
// EFCreateError naming shownPath.
FileHandle OpenExisting(const std::wstring& target, const std::string& shownPath) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD code = WaitingOutSharing([&] {
        handle = Calls().createFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    });
    if (code == ERROR_FILE_NOT_FOUND) {
        return FileHandle{};
    }
    if (code != 0) {
        RaiseCreateError(shownPath, code);
    }
    FileHandle file(handle);
    if (IsReadOnly(file.Get())) {
        RaiseCreateError(shownPath, ERROR_ACCESS_DENIED);
    }
    return file;
}

// What makes a file itself beyond its content.
struct Identity {
    std::wstring finalPath; // after links, with the \\?\ prefix
    DWORD links = 0;
    DWORD attributes = 0;
    LARGE_INTEGER creationTime{};
    std::vector<char> security; // self-relative: owner and DACL
};

[[nodiscard]] std::optional<std::wstring> FinalPathOf(HANDLE file) {
    std::wstring path(FirstFinalPathSize, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

[[nodiscard]] std::optional<std::vector<char>> SecurityOf(HANDLE file) {
    DWORD size = 0;
    ::GetKernelObjectSecurity(file, CarriedSecurity, nullptr, 0, &size);
    std::vector<char> security(size);
    if (size == 0 ||
        ::GetKernelObjectSecurity(file, CarriedSecurity, security.data(), size, &size) == FALSE) {
        return std::nullopt;
    }
    return security;
}

// The identity of the open file; none when any part of it cannot be read.
[[nodiscard]] std::optional<Identity> IdentityOf(HANDLE file) {
    std::optional<std::wstring> finalPath = FinalPathOf(file);
    FILE_BASIC_INFO basic{};
    BY_HANDLE_FILE_INFORMATION information{};
    std::optional<std::vector<char>> security = SecurityOf(file);
    if (!finalPath || !security ||
        ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) == FALSE ||
        ::GetFileInformationByHandle(file, &information) == FALSE) {
        return std::nullopt;
    }
    return Identity{.finalPath = std::move(*finalPath),
                    .links = information.nNumberOfLinks,
                    .attributes = basic.FileAttributes,
                    .creationTime = basic.CreationTime,
                    .security = std::move(*security)};
}

// Whether two self-relative security descriptors give the same owner and the same DACL,
// protection from inheritance included.
[[nodiscard]] bool SameSecurity(std::vector<char>& one, std::vector<char>& other) {
    const auto parts = [](std::vector<char>& descriptor, PSID& owner, PACL& dacl,
                          SECURITY_DESCRIPTOR_CONTROL& control) {
        BOOL ownerDefaulted = FALSE;
        BOOL present = FALSE;
        BOOL daclDefaulted = FALSE;
        DWORD revision = 0;
        return ::GetSecurityDescriptorOwner(descriptor.data(), &owner, &ownerDefaulted) != FALSE &&
               ::GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &daclDefaulted) !=
                   FALSE &&
               ::GetSecurityDescriptorControl(descriptor.data(), &control, &revision) != FALSE;
    };
    PSID ownerOne = nullptr;
    PSID ownerOther = nullptr;
    PACL daclOne = nullptr;
    PACL daclOther = nullptr;
    SECURITY_DESCRIPTOR_CONTROL controlOne = 0;
    SECURITY_DESCRIPTOR_CONTROL controlOther = 0;
    if (!parts(one, ownerOne, daclOne, controlOne) ||
        !parts(other, ownerOther, daclOther, controlOther)) {
        return false;
    }
    const bool sameOwner =
        ownerOne != nullptr && ownerOther != nullptr && ::EqualSid(ownerOne, ownerOther) != FALSE;
    const bool sameDacl = (daclOne == nullptr || daclOther == nullptr)
                              ? daclOne == daclOther
                              : daclOne->AclSize == daclOther->AclSize &&
                                    std::memcmp(daclOne, daclOther, daclOne->AclSize) == 0;
    return sameOwner && sameDacl &&
           (controlOne & SE_DACL_PROTECTED) == (controlOther & SE_DACL_PROTECTED);
}

[[nodiscard]] bool SetDisposition(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{.DeleteFile = static_cast<BOOLEAN>(deleteOnClose)};
    return Calls().setFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                              sizeof disposition) != FALSE;
}

// The carried attributes and the creation time; the other times stay the system's.
[[nodiscard]] bool SetBasicInformation(HANDLE file, const Identity& identity) {
    const DWORD attributes = identity.attributes & CarriedAttributes;
    FILE_BASIC_INFO basic{.CreationTime = identity.creationTime,
                          .LastAccessTime = {},
                          .LastWriteTime = {},
                          .ChangeTime = {},
                          .FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes};
    return Calls().setFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

[[nodiscard]] bool HasSecurity(HANDLE file, std::vector<char>& security) {
    std::optional<std::vector<char>> own = SecurityOf(file);
    return own && SameSecurity(*own, security);
}

// Gives file the DACL, the carried attributes and the creation time of identity, and reads
// them back: false unless the owner (the system makes this user the owner), the DACL and the
// attributes are the old file's. A DACL the file already has is not given again: Wine turns a
// DACL it is given into Unix permissions of its own, execute bits included. Wine does not keep
// a creation time (it reports the file's birth), where Windows does: the creation time counts
// as carried once the system took it.
[[nodiscard]] bool CarryIdentity(HANDLE file, Identity identity) {
    const bool securityCarried =
        HasSecurity(file, identity.security) ||
        (Calls().setKernelObjectSecurity(file, DACL_SECURITY_INFORMATION,
                                         identity.security.data()) != FALSE &&
         HasSecurity(file, identity.security));
    FILE_BASIC_INFO basic{};
    return securityCarried && SetBasicInformation(file, identity) &&
           ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != FALSE &&
           (basic.FileAttributes & CarriedAttributes) == (identity.attributes & CarriedAttributes);
}

// The files of the system, as the temporary file's guard handles them.
struct SystemFiles {
    using Handle = HANDLE;
    using Name = std::wstring; // the file's full path

    [[nodiscard]] static Handle NoHandle() noexcept { return INVALID_HANDLE_VALUE; }
    [[nodiscard]] bool Close(Handle file) const noexcept { return ::CloseHandle(file) != FALSE; }
    void Remove(const Name& path) const noexcept { ::DeleteFileW(path.c_str()); }
};

// The temporary's name in target's directory: a dot, target's own name, a dot and hexadecimal
// digits.
[[nodiscard]] std::wstring TemporaryName(const std::wstring& target, DWORD seed) {
    const std::wstring_view directory = windows::WideDirectoryOf(target);
    const std::string digits = IntegerToHex(seed, 2 * sizeof seed);
    return std::wstring(directory) + L"." + target.substr(directory.size()) + L"." +
           std::wstring(digits.begin(), digits.end());
}

// A temporary file beside its target, marked right after its making to vanish when it is
// closed, so that not even a killed process leaves it behind (only a kill in the instant
// between the two, or between the unmarking and the rename, can); removed by name too unless it
// has been moved into place. FILE_FLAG_DELETE_ON_CLOSE would close that instant, but no later
// call can take it back before the rename.
class TemporaryFile {
public:
    // Makes it exclusively, so that nothing already standing under its name is followed or
    // overwritten. Failure() tells the code when it could not be made.
    explicit TemporaryFile(const std::wstring& target) : file_(SystemFiles{}) {
        LARGE_INTEGER counter{};
        ::QueryPerformanceCounter(&counter);
        const DWORD seed = ::GetCurrentProcessId() ^ static_cast<DWORD>(counter.QuadPart);
        for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
            std::wstring name = TemporaryName(target, seed + static_cast<DWORD>(attempt));
            HANDLE handle =
                Calls().createFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                file_.Hold(handle);
                file_.Named(std::move(name));
                failure_ = SetDisposition(handle, true) ? 0 : ::GetLastError();
                return;
            }
            failure_ = ::GetLastError();
            if (failure_ != ERROR_FILE_EXISTS && failure_ != ERROR_ALREADY_EXISTS) {
                return;
            }
        }
    }

    [[nodiscard]] DWORD Failure() const noexcept { return failure_; }
    [[nodiscard]] HANDLE Handle() const noexcept { return file_.Get(); }

    // Renames it over destination in one step, waiting out another run's hold on it. Gives 0
    // or the system's code; the file is kept only when that is 0.
    [[nodiscard]] DWORD MoveOver(const std::wstring& destination) {
        if (!SetDisposition(Handle(), false)) {
            return ::GetLastError();
        }
        const DWORD code =
            WaitingOutSharing([&] { return RenameOver(destination); }, ERROR_ACCESS_DENIED);
        if (code == 0) {
            file_.Placed();
        }
        return code;
    }

private:
    [[nodiscard]] DWORD RenameOver(const std::wstring& destination) {
        const std::size_t nameBytes = destination.size() * sizeof(wchar_t);
        const std::size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
        const auto storage = std::make_unique<std::byte[]>(size);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a sized system record.
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.get());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(nameBytes);
        std::memcpy(static_cast<void*>(rename->FileName), destination.data(), nameBytes);
        return LastErrorUnless(Calls().setFileInformationByHandle(Handle(), FileRenameInfo, rename,
                                                                  static_cast<DWORD>(size)));
    }

    TemporaryFileGuard<SystemFiles> file_;
    DWORD failure_ = 0;
};

[[nodiscard]] bool WriteText(HANDLE file, TextSource& text) {
    for (std::span<const char> piece = text.NextPiece(); !piece.empty(); piece = text.NextPiece()) {
        if (windows::WriteAll(file, piece) != 0) {
            return false;
        }
    }
    return Calls().flushFileBuffers(file) != FALSE;
}

// Writes text to the temporary file and renames it over destination. The system sets the
// archive attribute as the file is written, so the attributes are given again before the move.
void PlaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                           const std::optional<Identity>& identity, TextSource& text) {
    if (!WriteText(temporary.Handle(), text)) {
        RaiseWriteError();
    }
    if (identity && !SetBasicInformation(temporary.Handle(), *identity)) {
        RaiseCreateError(windows::ShownPath(destination), ::GetLastError());
    }
    if (const DWORD failure = temporary.MoveOver(destination); failure != 0) {
        RaiseCreateError(windows::ShownPath(destination), failure);
    }
}

// The old file, held without sharing, is emptied and overwritten, as a plain overwrite does.
void WriteInPlace(FileHandle& file, const std::string& shownPath, TextSource& text) {
    const LARGE_INTEGER start{};
    if (::SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) == FALSE ||
        ::SetEndOfFile(file.Get()) == FALSE) {
        RaiseCreateError(shownPath, ::GetLastError());
    }
    if (!WriteText(file.Get(), text) || !file.Close()) {
        RaiseWriteError();
    }
}

void ReplaceNewFile(const std::wstring& target, const std::string& shownPath, TextSource& text) {
    TemporaryFile temporary(target);
    if (temporary.Failure() != 0) {
        RaiseCreateError(shownPath, temporary.Failure());
    }
    PlaceThroughTemporary(temporary, target, std::nullopt, text);
}

// The careful editor's rule: only a file of one name whose identity a new file carries in a
// directory that takes a new file is replaced by a rename; anything else is written in place.
void ReplaceExistingFile(FileHandle& existing, const std::string& shownPath, TextSource& text) {
    const std::optional<Identity> identity = IdentityOf(existing.Get());
    if (identity && identity->links == 1) {
        TemporaryFile temporary(identity->finalPath);
        if (temporary.Failure() != 0 && temporary.Failure() != ERROR_ACCESS_DENIED) {
            RaiseCreateError(shownPath, temporary.Failure());
        }
        if (temporary.Failure() == 0 && CarryIdentity(temporary.Handle(), *identity)) {
            static_cast<void>(existing.Close());
            PlaceThroughTemporary(temporary, identity->finalPath, identity, text);
            return;
        }
    }
    WriteInPlace(existing, shownPath, text);
}

} // namespace

void ReplaceFile(const std::string& path, TextSource& text) {
    const std::wstring target = windows::FileSystemPath(path);
    if (target.empty()) {
        RaiseCreateError(path, ::GetLastError());
    }
    const std::string shownPath = windows::ShownPath(target);
    FileHandle existing = OpenExisting(target, shownPath);
    if (existing.IsOpen()) {
        ReplaceExistingFile(existing, shownPath, text);
    } else {
        ReplaceNewFile(target, shownPath, text);
    }
}

} // namespace rtl
