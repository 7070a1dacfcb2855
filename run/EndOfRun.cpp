#include "run/EndOfRun.h"

#include "rtl/Process.h"
#include "run/FailureReport.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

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

// Enough for raising std::bad_alloc and unwinding to the report, should the system's own
// reserve for exceptions be missing (it is taken from memory at start-up, and may not be had).
constexpr std::size_t MemoryReserveSize = std::size_t{64} << 10;

const rtl::EOutOfMemory* exhaustedMemory = nullptr;
// Taken with malloc: even a failed non-throwing new raises an exception inside, which itself
// needs memory.
void* memoryReserve = nullptr;

void OnExhaustedMemory() {
    if (memoryReserve != nullptr) {
        std::free(std::exchange(memoryReserve, nullptr));
        throw std::bad_alloc();
    }
    EndAfterFailure(*exhaustedMemory);
}

} // namespace

void PrepareForExhaustedMemory(const rtl::EOutOfMemory& outOfMemory) noexcept {
    exhaustedMemory = &outOfMemory;
    memoryReserve = std::malloc(MemoryReserveSize);
    std::set_new_handler(OnExhaustedMemory);
}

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
