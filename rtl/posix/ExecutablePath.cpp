// Finding the running executable's path: the system's record of it, or what the process was
// started as (AT_EXECFN where the C library offers it) made absolute against the current directory.
#include "posix/ExecutablePath.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <limits.h>
#include <unistd.h>
#if __has_include(<sys/auxv.h>)
#include <sys/auxv.h>
#endif

namespace rtl::posix {

namespace {

using PathBuffer = std::array<char, PATH_MAX>;

// Writes the text of parts, one after the other, into out with a terminating NUL. False when
// they do not fit.
bool Compose(std::initializer_list<std::string_view> parts, PathBuffer& out) noexcept {
    std::size_t used = 0;
    for (const std::string_view part : parts) {
        if (part.size() >= out.size() - used) {
            return false;
        }
        std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
        used += part.size();
    }
    out[used] = '\0';
    return true;
}

std::string_view Store(std::string_view text, std::span<char> storage) noexcept {
    const std::size_t length = std::min(text.size(), storage.size());
    std::copy_n(text.data(), length, storage.data());
    return {storage.data(), length};
}

// candidate made absolute against the current directory; false when that is unknown.
bool MakeAbsolute(std::string_view candidate, PathBuffer& out) noexcept {
    if (candidate.starts_with('/')) {
        return Compose({candidate}, out);
    }
    PathBuffer directory{};
    if (::getcwd(directory.data(), directory.size()) == nullptr) {
        return false;
    }
    while (candidate.starts_with("./")) {
        candidate.remove_prefix(2);
    }
    const std::string_view base(directory.data());
    return Compose({base, base.ends_with('/') ? "" : "/", candidate}, out);
}

// The system executes a name without a slash from the current directory, as it would "./"
// before it; it never searches PATH.
bool FindAbsolute(std::string_view startedAs, PathBuffer& out) noexcept {
    return !startedAs.empty() && MakeAbsolute(startedAs, out);
}

} // namespace

std::string_view StartedAs(std::span<char*> arguments) noexcept {
#if __has_include(<sys/auxv.h>) && defined(AT_EXECFN)
    if (const unsigned long name = ::getauxval(AT_EXECFN); name != 0) {
        return reinterpret_cast<const char*>(name); // NOLINT(performance-no-int-to-ptr)
    }
#endif
    return arguments.empty() || arguments.front() == nullptr ? std::string_view()
                                                             : arguments.front();
}

std::string_view FindStartedAs(std::string_view startedAs, std::span<char> storage) noexcept {
    PathBuffer absolute{};
    if (!FindAbsolute(startedAs, absolute)) {
        return Store(startedAs, storage);
    }
    PathBuffer resolved{};
    const char* path =
        ::realpath(absolute.data(), resolved.data()) != nullptr ? resolved.data() : absolute.data();
    return Store(path, storage);
}

std::string_view LocateExecutable(std::string_view startedAs, std::span<char> storage) noexcept {
    const ssize_t length = ::readlink("/proc/self/exe", storage.data(), storage.size());
    if (length > 0 && static_cast<std::size_t>(length) < storage.size()) {
        return {storage.data(), static_cast<std::size_t>(length)};
    }
    return FindStartedAs(startedAs, storage);
}

} // namespace rtl::posix
