// The errors raised when a file cannot be written, and their texts.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// The EFCreateError message for a file at absolutePath that could not be created:
// Cannot create file "<absolutePath>". <systemText>, where systemText loses its trailing
// control characters, blanks and full stops, and is left out when longer than 255 bytes.
// Raises nothing but std::bad_alloc.
[[nodiscard]] std::string FileCreateErrorMessage(std::string_view absolutePath,
                                                 std::string_view systemText);

// Raises EWriteError "Stream write error": a file's text could not be written in full or made
// durable.
[[noreturn]] void RaiseWriteError();

} // namespace rtl
