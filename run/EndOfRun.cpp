#include "run/EndOfRun.h"

#include "rtl/Process.h"
#include "run/FailureReport.h"

#include <exception>
#include <new>

namespace run {

namespace {

void Report(const rtl::Exception& error) {
    try {
        ReportFailure(error);
    } catch (const rtl::EInOutError& outputFailure) {
        ReportFailure(outputFailure);
    }
}

// Reports the failure in flight.
void ReportCurrentFailure(const rtl::EOutOfMemory& outOfMemory) {
    try {
        throw;
    } catch (const rtl::Exception& error) {
        Report(error);
    } catch (const std::bad_alloc&) {
        Report(outOfMemory);
    } catch (const std::exception& error) {
        Report(rtl::Exception(error.what()));
    } catch (...) {
        Report(rtl::Exception(""));
    }
}

} // namespace

void EndAfterFailure(const rtl::Exception& error) noexcept {
    try {
        Report(error);
    } catch (...) {
        // Only a failure to describe the failure lands here; the status tells all the same.
    }
    rtl::EndRun(1);
}

void EndAfterCurrentFailure(const rtl::EOutOfMemory& outOfMemory) noexcept {
    try {
        ReportCurrentFailure(outOfMemory);
    } catch (...) {
        // As above.
    }
    rtl::EndRun(1);
}

} // namespace run
