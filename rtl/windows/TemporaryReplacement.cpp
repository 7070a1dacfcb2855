// The write through the temporary, over the replaceable calls.
#include "windows/TemporaryReplacement.h"
#include "windows/SaveSteps.h"
#include "windows/WidePath.h"

namespace rtl::windows {

void ReplaceThroughTemporary(TemporaryFile& temporary, const std::wstring& destination,
                             const std::optional<FileIdentity>& identity, TextSource& text) {
    if (!WriteAndFlush(temporary.Handle(), text)) {
        RaiseWriteError();
    }
    if (identity && !SetAttributesAndCreationTime(temporary.Handle(), *identity)) {
        RaiseCreateError(ShownPath(destination), ::GetLastError());
    }
    // The rename comes last, so that a failure in the steps before it leaves destination as it was
    // and the temporary unmoved, for its destructor to remove. The code is MoveOver's own result,
    // not a later GetLastError.
    if (const DWORD failure = temporary.MoveOver(destination); failure != 0) {
        RaiseCreateError(ShownPath(destination), failure);
    }
}

} // namespace rtl::windows
