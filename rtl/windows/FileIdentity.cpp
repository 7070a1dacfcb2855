// Reading a file's identity through its handle, and giving it to the new file, checked by reading
// it back.
#include "windows/FileIdentity.h"
#include "windows/SystemCalls.h"

#include <cstring>

namespace rtl::windows {

namespace {

// Reads what an open file is through its handle and puts part of that onto another file.
// IdentityOf gathers the parts and gives nothing if one of them fails. CarryIdentity goes in
// order: security is compared and set only where it differs, then attributes and creation time are
// set, then the attributes are read back. The owner is compared but never set. CarriedAttributes
// masks both the setting and the check, so a bit outside it, such as read-only, neither passes to
// the new file nor fails the check.
constexpr DWORD CarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr SECURITY_INFORMATION CarriedSecurity =
    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
constexpr DWORD FirstFinalPathSize = 512;

[[nodiscard]] std::optional<std::wstring> FinalPathOf(HANDLE file) {
    std::wstring path(FirstFinalPathSize, L'\0');
    // A buffer too small makes the call return the size needed, terminator included; on success it
    // returns the length without it. A path of 600 characters first gives 601, the buffer grows to
    // 601, and the next call gives 600, which is below the size and ends the loop.
    for (;;) {
        const DWORD length = Calls().getFinalPathNameByHandleW(file, path.data(),
                                                               static_cast<DWORD>(path.size()), 0);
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
    // Asked with no buffer, the call fails but leaves the needed size; a size still 0 means that
    // the descriptor cannot be read at all.
    Calls().getKernelObjectSecurity(file, CarriedSecurity, nullptr, 0, &size);
    std::vector<char> security(size);
    if (size == 0 || Calls().getKernelObjectSecurity(file, CarriedSecurity, security.data(), size,
                                                     &size) == FALSE) {
        return std::nullopt;
    }
    return security;
}

// Whether two self-relative security descriptors give the same owner and the same DACL,
// protection from inheritance included.
[[nodiscard]] bool SameSecurity(std::vector<char>& one, std::vector<char>& other) {
    // The owner and DACL pointers it hands out point into the descriptor's own bytes, so they hold
    // only while that vector is left alone.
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
    // A null DACL, or none at all, equals only another such one. Otherwise the sizes are compared
    // first, which keeps memcmp within both lists; the same entries in another order count as
    // different.
    const bool sameDacl = (daclOne == nullptr || daclOther == nullptr)
                              ? daclOne == daclOther
                              : daclOne->AclSize == daclOther->AclSize &&
                                    std::memcmp(daclOne, daclOther, daclOne->AclSize) == 0;
    return sameOwner && sameDacl &&
           (controlOne & SE_DACL_PROTECTED) == (controlOther & SE_DACL_PROTECTED);
}

// Security that cannot be read counts as different.
[[nodiscard]] bool HasSecurity(HANDLE file, std::vector<char>& security) {
    std::optional<std::vector<char>> own = SecurityOf(file);
    return own && SameSecurity(*own, security);
}

} // namespace

std::optional<FileIdentity> IdentityOf(HANDLE file) {
    std::optional<std::wstring> finalPath = FinalPathOf(file);
    FILE_BASIC_INFO basic{};
    BY_HANDLE_FILE_INFORMATION information{};
    std::optional<std::vector<char>> security = SecurityOf(file);
    if (!finalPath || !security ||
        Calls().getFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) == FALSE ||
        Calls().getFileInformationByHandle(file, &information) == FALSE) {
        return std::nullopt;
    }
    // The two index halves form one number: high 1 and low 2 give 4294967298.
    return FileIdentity{.finalPath = std::move(*finalPath),
                        .volume = information.dwVolumeSerialNumber,
                        .index = (std::uint64_t{information.nFileIndexHigh} << 32U) |
                                 information.nFileIndexLow,
                        .links = information.nNumberOfLinks,
                        .attributes = basic.FileAttributes,
                        .creationTime = basic.CreationTime,
                        .security = std::move(*security)};
}

// Security is compared byte for byte here, more strictly than SameSecurity does.
bool IsSameIdentity(const FileIdentity& one, const FileIdentity& other) {
    return one.finalPath == other.finalPath && one.volume == other.volume &&
           one.index == other.index && one.links == other.links &&
           one.attributes == other.attributes &&
           one.creationTime.QuadPart == other.creationTime.QuadPart &&
           one.security == other.security;
}

// The other times stay the system's.
bool SetAttributesAndCreationTime(HANDLE file, const FileIdentity& identity) {
    // A time of 0 tells the system to leave that time alone, and attributes of 0 would likewise
    // change nothing. So when the mask leaves no bit, FILE_ATTRIBUTE_NORMAL is given instead,
    // which clears the old ones.
    const DWORD attributes = identity.attributes & CarriedAttributes;
    FILE_BASIC_INFO basic{.CreationTime = identity.creationTime,
                          .LastAccessTime = {},
                          .LastWriteTime = {},
                          .ChangeTime = {},
                          .FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes};
    return Calls().setFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// A DACL the file already has is not given again: Wine turns a DACL it is given into Unix
// permissions of its own, execute bits included. Wine does not keep a creation time (it reports
// the file's birth), where Windows does: the creation time counts as carried once the system
// took it.
bool CarryIdentity(HANDLE file, FileIdentity identity) {
    // Success of the setting call is not enough: the security is read again. As only the DACL is
    // given, a file with another owner fails here even after the call succeeds.
    const bool securityCarried =
        HasSecurity(file, identity.security) ||
        (Calls().setKernelObjectSecurity(file, DACL_SECURITY_INFORMATION,
                                         identity.security.data()) != FALSE &&
         HasSecurity(file, identity.security));
    FILE_BASIC_INFO basic{};
    return securityCarried && SetAttributesAndCreationTime(file, identity) &&
           Calls().getFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) !=
               FALSE &&
           (basic.FileAttributes & CarriedAttributes) == (identity.attributes & CarriedAttributes);
}

} // namespace rtl::windows
