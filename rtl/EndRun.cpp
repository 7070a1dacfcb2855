/*
 * Flushes standard output before the immediate exit, which would lose buffered text.
 */
#include "rtl/Console.h"
#include "rtl/Process.h"
#include "rtl/ProcessExit.h"

namespace rtl {

void EndRun(int status) {
    StandardOutput().Flush();
    ExitProcessNow(status);
}

} // namespace rtl
