// The tool's whole control flow, from the banner to the test line.
#pragma once

namespace run {

// Prints the banner, reads the two bounds, scans the range (with a progress line on standard
// error while that is a terminal), prints the start, stop and elapsed lines, saves the result
// file beside the executable and prints the closing lines. Catches nothing: every failure
// leaves it as the error kind that describes it. timeSeparator is the locale's, read at
// start-up.
void RunSequence(char timeSeparator);

} // namespace run
