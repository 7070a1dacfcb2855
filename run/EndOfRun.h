// How a failed run ends: the one top-level handling that the entry point and the system's
// failure signal share.
#pragma once

#include "rtl/Exceptions.h"

namespace run {

// Reports error (or, when writing out the held-back console text fails, that failure instead)
// and ends the process with status 1. A failure of the report itself goes unreported; the
// status still says that the run failed.
[[noreturn]] void EndAfterFailure(const rtl::Exception& error) noexcept;

// As EndAfterFailure for the failure in flight, called from a catch block: an error of the
// tool's own kinds is reported as it is, exhausted memory as outOfMemory (made before the run,
// so that reporting it needs no memory), and any other failure as the kind Exception, with its
// description when it has one.
[[noreturn]] void EndAfterCurrentFailure(const rtl::EOutOfMemory& outOfMemory) noexcept;

// Called once before the run with the error that reports exhausted memory: keeps a reserve of
// memory for raising it, and makes every later exhaustion raise std::bad_alloc with the
// reserve given back; once the reserve is spent (or could not be had), it ends the process
// with the report of outOfMemory at once, which needs no memory. outOfMemory must live to the
// end of the process.
void PrepareForExhaustedMemory(const rtl::EOutOfMemory& outOfMemory) noexcept;

} // namespace run
