// Rule: Win32 only. A failure the system signals is handled on a thread of its own while the
// failing one waits, so the process ends without running the program's static destructors
// under the feet of the other threads.
#include "rtl/ProcessExit.h"
#include "windows/WindowsApi.h"

namespace rtl {

void ExitProcessNow(int status) {
    ::ExitProcess(static_cast<UINT>(status));
}

} // namespace rtl
