// Rule: POSIX only. Failures end the run on the main thread here, so the ordinary exit serves,
// and the leak checks of a sanitizer build still run at its end.
#include "rtl/ProcessExit.h"

#include <cstdlib>

namespace rtl {

void ExitProcessNow(int status) {
    std::exit(status);
}

} // namespace rtl
