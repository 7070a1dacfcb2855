// What the range scan tells an observer of its advance, such as a progress display.
#pragma once

#include <cstdint>

namespace prime {

// Told by FindPrimes, on the thread that called it, each time the verdicts of the numbers up to
// scannedThrough have been appended to the list, in increasing order of scannedThrough, with
// the count of lines appended so far. Never told of an empty range. An observer must not
// throw: whatever it fails at is not a failure of the scan.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    virtual void Advanced(std::int32_t scannedThrough, std::int32_t linesSoFar) noexcept = 0;

protected:
    ScanProgress() = default;
    ScanProgress(const ScanProgress&) = default;
    ScanProgress& operator=(const ScanProgress&) = default;
};

} // namespace prime
