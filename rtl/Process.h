// What the process sets up before the run and how it ends. Implemented once per system.
#pragma once

namespace rtl {

class Exception;

// Takes a failure that the system signals outside the program's own errors (a processor
// failure), already turned into its error kind; reports it and ends the process.
using SystemFailureHandler = void (*)(const Exception& error) noexcept;

// Called first thing in main with its arguments: records the command line and the
// executable's path, makes sure no file the tool opens can take the place of a missing
// standard stream, and makes failed writes to a vanished reader or past a file-size limit come
// back as errors instead of signals. Where the system lets a program handle its processor
// failures, each goes to onSystemFailure.
void StartProcess(int argc, char** argv, SystemFailureHandler onSystemFailure);

// Writes out the console text still held back (a failure goes unreported) and ends the
// process with status.
[[noreturn]] void EndRun(int status);

} // namespace rtl
