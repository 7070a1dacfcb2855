// Reading a file's extended attributes and giving them to another; they need <sys/xattr.h>
// (Linux), and a file has none without it.
#include "posix/ExtendedAttributes.h"
#include "posix/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rtl::posix {

namespace {

#ifdef PRIMERANGE_HAS_XATTR

// Asks fill for a text of unknown length, growing the buffer while the file changes under it.
// Gives false with errno set when fill fails otherwise.
template <class Fill> bool ReadGrowing(std::vector<char>& buffer, Fill fill) {
    while (true) {
        const ssize_t needed = fill(nullptr, 0);
        if (needed < 0) {
            return false;
        }
        buffer.resize(static_cast<std::size_t>(needed));
        const ssize_t length = fill(buffer.data(), buffer.size());
        if (length >= 0) {
            buffer.resize(static_cast<std::size_t>(length));
            return true;
        }
        // ERANGE means the text grew after its size was asked, so the size is asked afresh.
        if (errno != ERANGE) {
            return false;
        }
    }
}

[[nodiscard]] bool KeepsNone(int code) {
    return code == ENOTSUP || code == ENOSYS;
}

#endif

} // namespace

std::optional<ExtendedAttributes> ReadExtendedAttributes(const std::string& path) {
    ExtendedAttributes attributes;
#ifdef PRIMERANGE_HAS_XATTR
    std::vector<char> names;
    if (!ReadGrowing(names, [&](char* out, std::size_t size) {
            return Calls().listxattr(path.c_str(), out, size);
        })) {
        return KeepsNone(errno) ? std::optional(attributes) : std::nullopt;
    }
    for (const char* name = names.data(); name < names.data() + names.size();
         name += std::strlen(name) + 1) {
        ExtendedAttribute attribute{.name = name, .value = {}};
        if (!ReadGrowing(attribute.value, [&](char* out, std::size_t size) {
                return Calls().getxattr(path.c_str(), name, out, size);
            })) {
            return std::nullopt;
        }
        attributes.push_back(std::move(attribute));
    }
#else
    static_cast<void>(path);
#endif
    return attributes;
}

int WriteExtendedAttributes(int fd, const ExtendedAttributes& attributes) noexcept {
#ifdef PRIMERANGE_HAS_XATTR
    for (const ExtendedAttribute& attribute : attributes) {
        if (Calls().fsetxattr(fd, attribute.name.c_str(), attribute.value.data(),
                              attribute.value.size(), 0) != 0) {
            return errno;
        }
    }
    const bool hasList = std::any_of(attributes.begin(), attributes.end(), [](const auto& each) {
        return each.name == AccessControlList;
    });
    if (!hasList && Calls().fremovexattr(fd, AccessControlList) != 0 && errno != ENODATA &&
        !KeepsNone(errno)) {
        return errno;
    }
#else
    static_cast<void>(fd);
    static_cast<void>(attributes);
#endif
    return 0;
}

} // namespace rtl::posix
