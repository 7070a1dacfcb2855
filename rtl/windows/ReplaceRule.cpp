// The rule that chooses between a replacing rename and a write in place.
#include "windows/ReplaceRule.h"

namespace rtl::windows {

bool IsReplaceable(const std::optional<FileIdentity>& identity) {
    return identity && identity->links == 1;
}

bool TakesNoNewFile(DWORD code) {
    return code == ERROR_ACCESS_DENIED;
}

bool PrepareStandIn(const TemporaryFile& temporary, const std::optional<FileIdentity>& identity) {
    return temporary.Failure() == 0 && (!identity || CarryIdentity(temporary.Handle(), *identity));
}

} // namespace rtl::windows
