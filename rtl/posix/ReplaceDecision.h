// Whether the result file is replaced through a rename or written in place, decided from what
// stands at its name before anything is created.
#pragma once

#include "posix/ExtendedAttributes.h"
#include "posix/FileLocation.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace rtl::posix {

// What a new file renamed over the existing one must carry over from it.
struct CarriedOver {
    struct stat status; // its owner, group and mode
    ExtendedAttributes attributes;
};

// The save's decision for one path.
struct ReplaceDecision {
    // 0, or the errno for which an overwrite would refuse the path (EFCreateError).
    int refusal = 0;
    // Where the file is; complete where refusal is 0.
    FileLocation location;
    // The status of what stands at the target now, where anything does.
    std::optional<struct stat> existing;
    // Whether a new file renamed over the target stands in faithfully for it; then where
    // something stands there, what the new file must carry over, read where it can be (a file
    // whose attributes cannot all be read is written in place).
    bool replaceable = false;
    std::optional<CarriedOver> carried;
};

// The decision for path, taken from what stands there now. Raises nothing but std::bad_alloc.
[[nodiscard]] ReplaceDecision DecideReplacement(const std::string& path);

// Whether two decisions lead to the same replacement of the same file: nothing about the
// target, what stands there or what it carries has changed.
[[nodiscard]] bool IsSameReplacement(const ReplaceDecision& before, const ReplaceDecision& now);

} // namespace rtl::posix
