// Replacing a file's whole content safely, all at once or begun before its text is complete.
// Implemented once per system.
#pragma once

#include "rtl/TextSink.h"
#include "rtl/TextSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rtl {

// Makes the file at path hold exactly text (its pieces in order, asked for one at a time). Where
// a new file can stand in faithfully for what is there (the system decides which, before
// anything is created), the text goes to a new temporary file in the same directory, is flushed
// to disk and then moved over path, so that a failure, including one raised by text, leaves an
// existing file exactly as it was and no temporary file behind; the new file keeps the
// existing one's permissions. Anything else that an overwrite accepts is written in place, and
// a failure midway then leaves part of the text, as an overwrite does. A symbolic link at path
// keeps pointing to the file it names; a relative path is taken from the current directory,
// and refused when that cannot be told. Raises EFCreateError when the file cannot be created or
// opened (the message names the absolute path and the system's reason), EWriteError "Stream
// write error" when the text cannot be written in full or made durable, and whatever text
// raises.
void ReplaceFileContent(const std::string& path, TextSource& text);

// A replacement of a file begun while its text is still being made: the pieces taken so far
// stand in a temporary file that nothing names and that vanishes with the process, whenever it
// ends, until Finish() moves it over the file.
class StreamedReplacement : public TextSink {
public:
    // The pieces taken so far, in lines and bytes.
    [[nodiscard]] virtual std::uint64_t LinesTaken() const noexcept = 0;
    [[nodiscard]] virtual std::uint64_t BytesTaken() const noexcept = 0;

    // Completes the replacement with rest, the text after the pieces taken, exactly as
    // ReplaceFileContent would have written the whole text, and gives true. Gives false, with
    // nothing left behind and nothing taken from rest, where the replacement must be made whole
    // instead: a piece was not taken, or the file at the path is no longer what it was when the
    // replacement began. Raises as ReplaceFileContent does for what fails from the first byte of
    // rest on.
    [[nodiscard]] virtual bool Finish(TextSource& rest) = 0;
};

// Begins replacing the file at path where ReplaceFileContent would replace it through a
// temporary file that leaves nothing behind when the process ends at any moment. Gives nullptr
// where it would not, and where anything of the beginning fails: the whole replacement then
// meets that failure at its own moment. Raises nothing but std::bad_alloc.
[[nodiscard]] std::unique_ptr<StreamedReplacement> BeginReplacement(const std::string& path);

} // namespace rtl
