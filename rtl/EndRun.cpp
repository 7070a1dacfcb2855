#include "rtl/Console.h"
#include "rtl/Process.h"

#include <cstdlib>

namespace rtl {

void EndRun(int status) {
    StandardOutput().Flush();
    std::exit(status);
}

} // namespace rtl
