// The last act of a run. Implemented once per system.
#pragma once

namespace rtl {

// Ends the process with status at once, from whichever thread calls it. Whatever must reach
// its destination has been written before.
[[noreturn]] void ExitProcessNow(int status);

} // namespace rtl
