// What makes a file itself beyond its content, and giving it to a new file that is to take the old
// one's place.
#pragma once

#include "windows/WindowsApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rtl::windows {

struct FileIdentity {
    std::wstring finalPath; // after links, with the \\?\ prefix
    DWORD volume = 0;       // the volume's serial number and the file's index in it
    std::uint64_t index = 0;
    DWORD links = 0;
    DWORD attributes = 0;
    LARGE_INTEGER creationTime{};
    std::vector<char> security; // self-relative: owner and DACL
};

// The identity of the open file (read with READ_CONTROL); none when any part of it cannot be
// read.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(HANDLE file);

// Whether two identities are those of the same file, unchanged: the same path, volume, index,
// link count, attributes, creation time and security.
[[nodiscard]] bool IsSameIdentity(const FileIdentity& one, const FileIdentity& other);

// Gives file (open with WRITE_DAC, READ_CONTROL and FILE_WRITE_ATTRIBUTES) the DACL, the
// hidden, system, archive and not-indexed attributes and the creation time of identity, and
// reads them back: false unless the owner (the system makes this user the owner of a new
// file), the DACL and those attributes are identity's.
[[nodiscard]] bool CarryIdentity(HANDLE file, FileIdentity identity);

// Gives file identity's attributes and creation time again, as after writing, which sets the
// archive attribute; false, with GetLastError's code, when the system refuses.
[[nodiscard]] bool SetAttributesAndCreationTime(HANDLE file, const FileIdentity& identity);

} // namespace rtl::windows
