// What the replace cases of this system share: another program's hold on a file, the file's
// index, a security no new file gets, and the fake calls that refuse the temporary file or the
// old file's security.
#pragma once

#include "windows/WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

// Held open by another handle, as another process would hold it, with the given sharing.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD sharing)
        : handle_(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { ::CloseHandle(handle_); }

    [[nodiscard]] bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// The file's index in its volume: it stays when the file is written in place, a rename brings
// another.
inline std::uint64_t FileIndexOf(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    return (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow;
}

// The temporary file's name starts with a dot.
inline bool IsTemporary(LPCWSTR path) {
    const std::wstring_view name(path);
    const std::size_t separator = name.find_last_of(L"\\/");
    return separator != std::wstring_view::npos && name.substr(separator + 1).starts_with(L".");
}

// A directory that takes no new file.
inline HANDLE WINAPI TemporaryRefused(LPCWSTR path, DWORD access, DWORD sharing,
                                      LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                      DWORD flags, HANDLE model) {
    if (IsTemporary(path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(path, access, sharing, security, disposition, flags, model);
}

// Gives the file at path a null DACL (open to everyone), which no new file gets by default.
inline void OpenToEveryone(const std::string& path) {
    SECURITY_DESCRIPTOR open{};
    ASSERT_NE(::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION), FALSE);
    ASSERT_NE(::SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE), FALSE);
    ASSERT_NE(::SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &open), FALSE);
}

// A new file that cannot be given the old one's security.
inline BOOL WINAPI SecurityRefused(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR) {
    ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}
