// The entry point: sets up the process, runs the sequence, and is the one place where a failure
// of the run is caught; EndOfRun reports it and ends the process with its status.
#include "rtl/Exceptions.h"
#include "rtl/Locale.h"
#include "rtl/Process.h"
#include "run/EndOfRun.h"
#include "run/RunSequence.h"

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv, run::EndAfterFailure);
    // Made before the run, so that reporting exhausted memory needs none.
    static const rtl::EOutOfMemory outOfMemory("Out of memory");
    run::PrepareForExhaustedMemory(outOfMemory);
    try {
        run::RunSequence(rtl::LocaleTimeSeparator());
    } catch (...) {
        run::EndAfterCurrentFailure(outOfMemory);
    }
    rtl::EndRun(0);
}
