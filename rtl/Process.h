// What the process sets up before the run and how it ends. Implemented once per system.
#pragma once

namespace rtl {

// Called first thing in main with its arguments: records the command line and the
// executable's path, makes sure no file the tool opens can take the place of a missing
// standard stream, and makes failed writes to a vanished reader or past a file-size limit come
// back as errors instead of signals.
void StartProcess(int argc, char** argv);

// Writes out the console text still held back (a failure goes unreported) and ends the
// process with status.
[[noreturn]] void EndRun(int status);

} // namespace rtl
