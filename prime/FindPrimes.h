// The range scan: every accepted number of a range as a numbered line.
#pragma once

#include "prime/ResultFile.h"
#include "prime/ScanProgress.h"
#include "rtl/StringList.h"
#include "rtl/TextSink.h"

#include <cstdint>

namespace prime {

// Appends "K: n" to resultList for the K-th accepted n of first..last, in increasing order and
// ending at last (an empty range when last < first); the caller owns the list and gives it
// empty, so that the lines are its first ones and each K is its line's position. Propagates the
// failures of IsPrime and of memory; the lines appended before a failure stay in the list, and
// no thread of the scan runs on after it. Tells progress, where given, of the scan's advance.
// Where text is given, it takes the lines' text too, in order, as the scan makes them, and has
// taken all of them when the scan returns, unless it stopped taking. Scans on every processor
// the process may use (rtl::UsableProcessorCount); the lines, their order and the failures are
// those of one thread scanning in order, and memory that runs out while other threads run fails
// the scan only if it runs out again once they are gone.
void FindPrimes(std::int32_t first, std::int32_t last, rtl::TStringList& resultList,
                ScanProgress* progress = nullptr, rtl::TextSink* text = nullptr);

// FindPrimes into the result file's lines and, as they are made, into the replacement begun for
// it.
void FindPrimes(std::int32_t first, std::int32_t last, ResultFile& file, ScanProgress* progress);

// FindPrimes with threadCount in place of the processor count: 1 (or less) scans on the calling
// thread alone; more scan on up to that many threads while the calling thread appends.
void FindPrimesOnThreads(std::int32_t first, std::int32_t last, rtl::TStringList& resultList,
                         int threadCount, ScanProgress* progress = nullptr,
                         rtl::TextSink* text = nullptr);

} // namespace prime
