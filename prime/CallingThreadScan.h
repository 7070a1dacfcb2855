// The range scan on the calling thread alone, chunk by chunk.
#pragma once

#include "prime/ScanProgress.h"
#include "rtl/StringList.h"
#include "rtl/TextSink.h"

#include <cstdint>

namespace prime {

// Appends "K: n" to list for the K-th accepted n of first..last (first <= last), in increasing
// order, K counting on from counterBefore lines appended before, telling progress (where given)
// after each chunk. Where text is given, the lines are also rendered and handed to it in pieces
// of about a MiB, the last once the scan is done. Raises rtl::EInvalidOp for a negative first
// before any line; propagates the list's failure when memory runs out, the lines before it kept.
void ScanOnCallingThread(std::int32_t first, std::int32_t last, rtl::TStringList& list,
                         ScanProgress* progress, rtl::TextSink* text = nullptr,
                         std::int32_t counterBefore = 0);

} // namespace prime
