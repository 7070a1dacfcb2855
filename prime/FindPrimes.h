// The range scan: every accepted number of a range as a numbered line.
#pragma once

#include "prime/ScanProgress.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <memory>

namespace prime {

// Makes resultList a new, empty list first, then appends "K: n" for the K-th accepted n of
// first..last, scanning in increasing order and ending at last (an empty range when
// last < first). Propagates the failures of IsPrime and of memory; the lines appended before a
// failure stay in the list. Tells progress, where given, of the scan's advance.
//
// The list is handed out through the caller's slot rather than returned: the scan creates it,
// yet the caller owns it from that first step on, so a failure halfway leaves the partial list
// with the caller instead of destroying it on the way out.
void FindPrimes(std::int32_t first, std::int32_t last,
                std::unique_ptr<rtl::TStringList>& resultList, ScanProgress* progress = nullptr);

} // namespace prime
