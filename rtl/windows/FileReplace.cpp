// The whole save: the file at the path is opened as an overwrite would open it, then replaced
// through a temporary file beside it where the new file carries the old one's identity, and
// written in place where it cannot (ReplaceRule.h says which).
#include "rtl/FileReplace.h"
#include "windows/ExistingFile.h"
#include "windows/InPlaceWrite.h"
#include "windows/ReplaceRule.h"
#include "windows/SaveSteps.h"
#include "windows/TemporaryReplacement.h"
#include "windows/WidePath.h"

#include <optional>
#include <string>

namespace rtl {

namespace {

using windows::FileHandle;
using windows::FileIdentity;
using windows::RaiseCreateError;
using windows::TemporaryFile;

void ReplaceNewFile(const std::wstring& target, const std::string& shownPath, TextSource& text) {
    TemporaryFile temporary(target);
    if (temporary.Failure() != 0) {
        RaiseCreateError(shownPath, temporary.Failure());
    }
    windows::ReplaceThroughTemporary(temporary, target, std::nullopt, text);
}

void ReplaceExistingFile(FileHandle& existing, const std::string& shownPath, TextSource& text) {
    const std::optional<FileIdentity> identity = windows::IdentityOf(existing.Get());
    if (windows::IsReplaceable(identity)) {
        TemporaryFile temporary(identity->finalPath);
        if (temporary.Failure() != 0 && !windows::TakesNoNewFile(temporary.Failure())) {
            RaiseCreateError(shownPath, temporary.Failure());
        }
        if (windows::PrepareStandIn(temporary, identity)) {
            static_cast<void>(existing.Close());
            windows::ReplaceThroughTemporary(temporary, identity->finalPath, identity, text);
            return;
        }
    }
    windows::WriteInPlace(existing, shownPath, text);
}

} // namespace

void ReplaceFileContent(const std::string& path, TextSource& text) {
    const std::wstring target = windows::FileSystemPath(path);
    if (target.empty()) {
        RaiseCreateError(path, ::GetLastError());
    }
    const std::string shownPath = windows::ShownPath(target);
    windows::OpenedFile existing = windows::OpenForOverwrite(target, windows::Sharing::WaitedOut);
    if (existing.failure != 0) {
        RaiseCreateError(shownPath, existing.failure);
    }
    if (existing.file.IsOpen()) {
        ReplaceExistingFile(existing.file, shownPath, text);
    } else {
        ReplaceNewFile(target, shownPath, text);
    }
}

} // namespace rtl
