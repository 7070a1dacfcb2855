// The whole save of the file: refused, replaced through a temporary file where that is
// faithful, or else written in place.
#include "rtl/FileReplace.h"
#include "posix/InPlaceWrite.h"
#include "posix/ReplaceDecision.h"
#include "posix/SaveSteps.h"
#include "posix/TemporaryReplacement.h"

namespace rtl {

void ReplaceFileContent(const std::string& path, TextSource& text) {
    const posix::ReplaceDecision decision = posix::DecideReplacement(path);
    const posix::FileLocation& location = decision.location;
    if (decision.refusal != 0) {
        posix::RaiseCreateError(location.shownPath, decision.refusal);
    }
    if (decision.replaceable && posix::ReplaceThroughTemporary(decision, text)) {
        return;
    }
    posix::WriteInPlace(location.target, location.shownPath, text);
}

} // namespace rtl
