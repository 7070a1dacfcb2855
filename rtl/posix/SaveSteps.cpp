// The create error of a save and the writing of a text's pieces, as every writer of the file has
// them.
#include "posix/SaveSteps.h"
#include "posix/SystemCalls.h"
#include "rtl/Exceptions.h"
#include "rtl/FileErrors.h"

#include <cstring>
#include <span>

namespace rtl::posix {

void RaiseCreateError(const std::string& shownPath, int code) {
    Raise<EFCreateError>(FileCreateErrorMessage(shownPath, std::strerror(code)));
}

bool WritePieces(int fd, TextSource& text) {
    return WriteEveryPiece(text, [fd](std::span<const char> piece) { return WriteAll(fd, piece); });
}

} // namespace rtl::posix
