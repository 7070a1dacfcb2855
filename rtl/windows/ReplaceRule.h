// Whether the save replaces the file through a temporary file renamed over it or writes it in
// place: only a file of one name whose identity a new file carries, in a directory that takes
// a new file, is replaced (the careful editor's rule); anything else is written in place.
#pragma once

#include "windows/FileIdentity.h"
#include "windows/TemporaryFile.h"
#include "windows/WindowsApi.h"

#include <optional>

namespace rtl::windows {

// Whether a file whose identity is given (none where it could not be read) may be replaced
// through a temporary file: one name only, and an identity to carry.
[[nodiscard]] bool IsReplaceable(const std::optional<FileIdentity>& identity);

// Whether code, met making the temporary file beside a file, says only that the directory
// takes no new file, so that the file is written in place; any other code is the save's
// failure.
[[nodiscard]] bool TakesNoNewFile(DWORD code);

// Gives temporary the identity of the file it is to replace (none where no file stands) and
// tells whether it can then stand in for that file: false where it was not made or does not
// carry the identity.
[[nodiscard]] bool PrepareStandIn(const TemporaryFile& temporary,
                                  const std::optional<FileIdentity>& identity);

} // namespace rtl::windows
