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

// Reports the failure in flight. When writing out the held-back console text fails, that
// failure is the one reported instead.
void ReportCurrentFailure(const rtl::EOutOfMemory& outOfMemory) noexcept {
    try {
        try {
            throw;
        } catch (const rtl::Exception& error) {
            run::ReportFailure(error);
        } catch (const std::bad_alloc&) {
            run::ReportFailure(outOfMemory);
        } catch (const std::exception& error) {
            run::ReportFailure(rtl::Exception(error.what()));
        }
    } catch (const rtl::EInOutError& outputFailure) {
        run::ReportFailure(outputFailure);
    } catch (...) {
        // Only a failure to describe a foreign error lands here; the exit status still says
        // that the run failed.
    }
}

} // namespace

int main(int argc, char** argv) {
    rtl::StartProcess(argc, argv);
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
