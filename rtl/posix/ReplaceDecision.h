// Rule: POSIX only. Where the result file is and whether a rename can replace it faithfully,
// decided before anything is created.
#pragma once

#include "posix/ExtendedAttributes.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace rtl::posix {

// What stands at the target's name now, as a new file must reproduce it.
struct Existing {
    struct stat status;
    ExtendedAttributes attributes;
};

// The save's decision for one path.
struct ReplaceDecision {
    // 0, or the errno for which an overwrite would refuse the path (EFCreateError).
    int refusal = 0;
    // The path made absolute, as a failure names it.
    std::string shownPath;
    // The file a plain overwrite of the path would write: the end of its symbolic links.
    std::string target;
    // The directory that holds target.
    std::string directory;
    // What stands at target now, where anything does.
    std::optional<struct stat> existing;
    // Whether a new file renamed over target stands in faithfully for it; then where something
    // stands there, what the new file must carry over, read where it can be (a file whose
    // attributes cannot all be read is written in place).
    bool replaceable = false;
    std::optional<Existing> carried;
};

// The decision for path, taken from what stands there now. Raises nothing but std::bad_alloc.
[[nodiscard]] ReplaceDecision DecideReplacement(const std::string& path);

// Whether two decisions lead to the same replacement of the same file: nothing about the
// target, what stands there or what it carries has changed.
[[nodiscard]] bool IsSameReplacement(const ReplaceDecision& before, const ReplaceDecision& now);

} // namespace rtl::posix
