// Converting paths between the ANSI code page and UTF-16, and the absolute form with the
// long-path prefix that the file operations take.
#include "windows/WidePath.h"
#include "rtl/PathText.h"
#include "windows/ProcessState.h"
#include "windows/SystemCalls.h"
#include "windows/WindowsApi.h"

#include <climits>

namespace rtl::windows {

namespace {

constexpr std::wstring_view LongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view UncStart = L"\\\\";

// The conversion calls take their lengths as int, where -1 would mean a null-terminated text. A
// larger size is held at INT_MAX, so that the cast can never turn negative.
[[nodiscard]] int LengthOf(std::size_t size) noexcept {
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// WC_NO_BEST_FIT_CHARS is refused for UTF-8, which has a form for every character anyway.
[[nodiscard]] DWORD NoBestFitFlags() noexcept {
    return ::GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
}

// Asks twice: without a buffer the call gives the size with the terminating null (5 for C:\a),
// with one the length without it (4). A length not below size means that the path no longer fits,
// as when the current directory changed in between; that gives an empty text, like a refusal.
[[nodiscard]] std::wstring FullPath(const std::wstring& path) {
    const DWORD size = Calls().getFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD length = Calls().getFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    full.resize(length);
    return full;
}

// full must already be absolute, since the system no longer resolves "." or ".." behind the
// prefix. C:\a becomes \\?\C:\a, and \\server\share becomes \\?\UNC\server\share. The prefix is
// tested first because it too starts with two backslashes.
[[nodiscard]] std::wstring WithLongPathPrefix(std::wstring full) {
    if (full.starts_with(LongPathPrefix)) {
        return full;
    }
    if (full.starts_with(UncStart)) {
        return std::wstring(LongUncPrefix) + full.substr(UncStart.size());
    }
    return std::wstring(LongPathPrefix) + full;
}

// path with the ANSI directory of the executable read as the executable's real directory.
[[nodiscard]] std::wstring WideFormOf(const std::string& path) {
    const std::string_view ansiDirectory = DirectoryOf(State().executablePath);
    const std::wstring_view wideDirectory = DirectoryOf(State().executableWidePath);
    // An empty ansiDirectory is ruled out first: every path starts with an empty text, and would
    // be moved beside the executable.
    if (!ansiDirectory.empty() && !wideDirectory.empty() && path.starts_with(ansiDirectory)) {
        return std::wstring(wideDirectory) +
               WidenAnsi(std::string_view(path).substr(ansiDirectory.size()));
    }
    return WidenAnsi(path);
}

} // namespace

std::wstring WidenAnsi(std::string_view text) {
    // The system refuses a length of 0 as an error, so empty text never reaches it.
    if (text.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), LengthOf(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), LengthOf(text.size()), wide.data(), length);
    return wide;
}

AnsiText NarrowToAnsi(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const DWORD flags = NoBestFitFlags();
    const int length = ::WideCharToMultiByte(CP_ACP, flags, text.data(), LengthOf(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    AnsiText ansi{.text = std::string(static_cast<std::size_t>(length), '\0')};
    // For UTF-8, where flags is 0, the call fails if it is given a place to report a default
    // character; it gets none, and lossy stays false.
    BOOL defaulted = FALSE;
    ::WideCharToMultiByte(CP_ACP, flags, text.data(), LengthOf(text.size()), ansi.text.data(),
                          length, nullptr, flags == 0 ? nullptr : &defaulted);
    ansi.lossy = defaulted != FALSE;
    return ansi;
}

std::wstring FileSystemPath(const std::string& path) {
    std::wstring full = FullPath(WideFormOf(path));
    return full.empty() ? full : WithLongPathPrefix(std::move(full));
}

std::string ShownPath(std::wstring_view fileSystemPath) {
    // Tested before the shorter prefix, which it contains: otherwise \\?\UNC\server\share would be
    // shown as UNC\server\share.
    if (fileSystemPath.starts_with(LongUncPrefix)) {
        return "\\\\" + NarrowToAnsi(fileSystemPath.substr(LongUncPrefix.size())).text;
    }
    if (fileSystemPath.starts_with(LongPathPrefix)) {
        fileSystemPath.remove_prefix(LongPathPrefix.size());
    }
    return NarrowToAnsi(fileSystemPath).text;
}

} // namespace rtl::windows
