// A slash alone separates, and paths are bytes: no character hides one.
#include "rtl/PathSyntax.h"

namespace rtl {

std::string_view PathSeparators() noexcept {
    return "/";
}

bool IsPathLeadByte(unsigned char /*byte*/) {
    return false;
}

} // namespace rtl
