// Replacing the file through a temporary file beside it, moved over it by a rename once it holds
// the whole text and is durable.
#pragma once

#include "posix/ReplaceDecision.h"
#include "posix/TargetDirectory.h"
#include "posix/TemporaryFile.h"
#include "rtl/TextSource.h"

#include <string>

namespace rtl::posix {

// The temporary file that takes the new text beside the decided target, with what it must carry
// before its text.
class TemporaryReplacement {
public:
    // Makes the temporary in the decided directory, named from the start where naming says so or
    // no unnamed file can be had; Prepare() tells what failed. decision must outlive it.
    TemporaryReplacement(const ReplaceDecision& decision, TemporaryFile::Naming naming);

    // 0 once the temporary is made and owned as the old file; otherwise the errno for which it
    // is not, with unfaithful set where only its attributes could not be given (the file is then
    // to be written in place).
    [[nodiscard]] int Prepare(bool& unfaithful);

    [[nodiscard]] TemporaryFile& Temporary() noexcept { return temporary_; }

    // Whether the temporary stands in the directory at path now, where a rename puts it over
    // the file the path leads to.
    [[nodiscard]] bool IsMadeIn(const std::string& path) const noexcept {
        return directory_.IsAt(path);
    }

    // Writes rest after what the temporary holds, gives it the old file's mode, makes it durable
    // and moves it over the target; a failure leaves no temporary behind, at once. Raises
    // EWriteError or EFCreateError as the step that fails calls for, and whatever rest raises.
    void Complete(TextSource& rest);

private:
    void MoveIntoPlace();

    const ReplaceDecision& decision_;
    const TargetDirectory directory_;
    const std::string name_;
    TemporaryFile temporary_;
};

// Replaces the decided target through a temporary file, as ReplaceFileContent promises. Gives
// false, with nothing left behind and nothing taken from text, when the new file cannot be given
// the existing one's attributes (the file is then to be written in place). Raises as Complete()
// does, and EFCreateError when the temporary cannot be made or owned as the old file.
[[nodiscard]] bool ReplaceThroughTemporary(const ReplaceDecision& decision, TextSource& text);

} // namespace rtl::posix
