/*
 * Builds the message for a file that could not be created and raises the stream write error.
 */
#include "rtl/FileErrors.h"

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

constexpr std::size_t MaxSystemTextLength = 255;

[[nodiscard]] bool IsTrimmedAtEnd(char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and be trimmed
    // too.
    return static_cast<unsigned char>(c) <= 32 || c == '.';
}

} // namespace

std::string FileCreateErrorMessage(std::string_view absolutePath, std::string_view systemText) {
    if (systemText.size() > MaxSystemTextLength) {
        systemText = {};
    }
    while (!systemText.empty() && IsTrimmedAtEnd(systemText.back())) {
        systemText.remove_suffix(1);
    }
    std::string message = "Cannot create file \"";
    message.append(absolutePath).append("\". ").append(systemText);
    return message;
}

void RaiseWriteError() {
    Raise<EWriteError>("Stream write error");
}

} // namespace rtl
