// The process's filter for failures that nothing handles: the system hands it every processor
// failure, which it turns into its error kind for the process's handler.
#pragma once

#include "rtl/Process.h"

namespace rtl::windows {

// Installs the filter for the whole process. handler reports the error and ends the process.
void InstallFailureFilter(SystemFailureHandler handler) noexcept;

} // namespace rtl::windows
