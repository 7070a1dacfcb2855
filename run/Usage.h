// The texts a user asks for instead of a run: the usage and the version.
#pragma once

namespace run {

// Prints how to call the tool on this system: the two bounds and their forms, where the
// result goes, how to keep it to one processor and where the manual is. Raises EInOutError
// when standard output fails, also for the lines a file or a pipe would get only at the end.
void WriteHelp();

// Prints the tool's name and version; fails as WriteHelp does.
void WriteVersion();

} // namespace run
