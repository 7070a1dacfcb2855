// The entry point: sets up the process, runs the sequence, and is the one place where a failure
// is caught, reported and turned into the exit status.
#include "rtl/Exceptions.h"
#include "rtl/Locale.h"
#include "rtl/Process.h"
#include "run/FailureReport.h"
#include "run/RunSequence.h"

#include <exception>
#include <new>

namespace {

// Reports error. When writing out the held-back console text fails, that failure is the one
// reported instead.
void Report(const rtl::Exception& error) {
    try {
        run::ReportFailure(error);
    } catch (const rtl::EInOutError& outputFailure) {
        run::ReportFailure(outputFailure);
    }
}

// Reports the failure in flight.
void ReportCurrentFailure(const rtl::EOutOfMemory& outOfMemory) noexcept {
    try {
        try {
            throw;
        } catch (const rtl::Exception& error) {
            Report(error);
        } catch (const std::bad_alloc&) {
            Report(outOfMemory);
        } catch (const std::exception& error) {
            Report(rtl::Exception(error.what()));
        }
    } catch (...) {
        // Only a failure to describe a foreign error lands here; the exit status still says
        // that the run failed.
    }
}

// A failure that the system signals outside the run's own errors, such as a processor
// failure, ends the run like one of them.
void EndAfterSystemFailure(const rtl::Exception& error) noexcept {
    try {
        Report(error);
    } catch (...) {
        // As above: the exit status still says that the run failed.
    }
    rtl::EndRun(1);
}

} // namespace

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv, EndAfterSystemFailure);
    // Made before the run, so that reporting exhausted memory needs none.
    static const rtl::EOutOfMemory outOfMemory("Out of memory");
    try {
        run::RunSequence(rtl::LocaleTimeSeparator());
    } catch (...) {
        ReportCurrentFailure(outOfMemory);
        rtl::EndRun(1);
    }
    rtl::EndRun(0);
}
