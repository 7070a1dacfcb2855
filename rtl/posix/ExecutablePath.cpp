// Rule: POSIX only (AT_EXECFN where the C library offers it).
#include "posix/ExecutablePath.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <limits.h>
#include <sys/stat.h>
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

[[nodiscard]] bool IsExecutableFile(const char* path) noexcept {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && ::access(path, X_OK) == 0;
}

// The first directory of searchPath that holds an executable file called name, joined with
// name and made absolute.
bool SearchDirectories(std::string_view name, std::string_view searchPath,
                       PathBuffer& out) noexcept {
    while (true) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view entry = searchPath.substr(0, colon);
        PathBuffer candidate{};
        if (Compose({entry.empty() ? "." : entry, "/", name}, candidate) &&
            IsExecutableFile(candidate.data()) && MakeAbsolute(candidate.data(), out)) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        searchPath.remove_prefix(colon + 1);
    }
}

bool FindAbsolute(std::string_view startedAs, const char* searchPath, PathBuffer& out) noexcept {
    if (startedAs.empty()) {
        return false;
    }
    if (startedAs.find('/') != std::string_view::npos) {
        return MakeAbsolute(startedAs, out);
    }
    if (searchPath != nullptr && SearchDirectories(startedAs, searchPath, out)) {
        return true;
    }
    PathBuffer here{};
    return Compose({"./", startedAs}, here) && IsExecutableFile(here.data()) &&
           MakeAbsolute(here.data(), out);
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

std::string_view FindStartedAs(std::string_view startedAs, const char* searchPath,
                               std::span<char> storage) noexcept {
    PathBuffer absolute{};
    if (!FindAbsolute(startedAs, searchPath, absolute)) {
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
    return FindStartedAs(startedAs, std::getenv("PATH"), storage);
}

} // namespace rtl::posix
