// The entry point: sets up the process, runs the sequence (or prints the help or the version
// asked for instead), and is the one place where a failure of the run is caught; EndOfRun
// reports it and ends the process with its status.
#include "rtl/Arguments.h"
#include "rtl/Exceptions.h"
#include "rtl/Locale.h"
#include "rtl/Process.h"
#include "run/EndOfRun.h"
#include "run/Request.h"
#include "run/RunSequence.h"
#include "run/Usage.h"

namespace {

void Serve(run::Request request) {
    switch (request) {
    case run::Request::Help:
        run::WriteHelp();
        break;
    case run::Request::Version:
        run::WriteVersion();
        break;
    case run::Request::Run:
        run::RunSequence(rtl::LocaleTimeSeparator());
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv, run::EndAfterFailure);
    // Made before the run, so that reporting exhausted memory needs none.
    static const rtl::EOutOfMemory outOfMemory("Out of memory");
    run::PrepareForExhaustedMemory(outOfMemory);
    try {
        Serve(run::RequestOf(rtl::GetArgument(1), rtl::GetArgument(2)));
    } catch (...) {
        run::EndAfterCurrentFailure(outOfMemory);
    }
    rtl::EndRun(0);
}
