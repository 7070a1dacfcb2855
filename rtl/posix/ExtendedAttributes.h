// What a file carries besides its bytes, owner and mode: access control lists, labels, user
// attributes, where the system keeps extended attributes (Linux); elsewhere a file has none.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rtl::posix {

struct ExtendedAttribute {
    std::string name;
    std::vector<char> value;
};

using ExtendedAttributes = std::vector<ExtendedAttribute>;

// The name of the attribute that holds a file's access control list.
inline constexpr const char* AccessControlList = "system.posix_acl_access";

// The extended attributes of the file at path that this process may see (an unprivileged one
// sees no trusted.* attributes); none where the file system keeps none. std::nullopt when some
// cannot be read (errno tells why). Raises nothing but std::bad_alloc.
[[nodiscard]] std::optional<ExtendedAttributes> ReadExtendedAttributes(const std::string& path);

// Gives the file open as fd each of attributes, and takes away the access control list it may
// have inherited where attributes hold none. Gives 0 or the errno of the first refusal.
[[nodiscard]] int WriteExtendedAttributes(int fd, const ExtendedAttributes& attributes) noexcept;

} // namespace rtl::posix
