// The wide (UTF-16) form of paths, in which the file operations run: the ANSI form that the program
// shows can be cut or lose characters, the wide one names every file.
#pragma once

#include <string>
#include <string_view>

namespace rtl::windows {

// text, read in the system's ANSI code page, in UTF-16. Raises nothing but std::bad_alloc.
[[nodiscard]] std::wstring WidenAnsi(std::string_view text);

struct AnsiText {
    std::string text;
    bool lossy = false; // some character has no form in the code page and reads '?'
};

// text in the system's ANSI code page, a character it lacks as '?', never as a look-alike (an
// 'a' for an 'ā' would name another file). Raises nothing but std::bad_alloc.
[[nodiscard]] AnsiText NarrowToAnsi(std::wstring_view text);

// The absolute wide path, with the \\?\ prefix that lifts the length limit, of the file that
// the ANSI path names. A path in the directory that the ANSI form of the executable's path
// names is taken to lie beside the executable that runs, even where that ANSI form is cut or
// lossy, so that the file never goes into a directory the ANSI text happens to name. Gives an
// empty text when the path cannot be made absolute (its code is then GetLastError's).
[[nodiscard]] std::wstring FileSystemPath(const std::string& path);

// A path as a message shows it: without the \\?\ prefix, in the ANSI code page.
[[nodiscard]] std::string ShownPath(std::wstring_view fileSystemPath);

} // namespace rtl::windows
