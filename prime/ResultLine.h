// The text line the scan records for an accepted number.
#pragma once

#include "rtl/StringList.h"

#include <cstdint>

namespace prime {

// Appends "counter: n" to list, both in plain decimal (counter >= 1 and n >= 0, as a scan gives
// them). Lines of one scan continue a numbered run of the list, so each costs about a byte.
// Propagates the list's failure when memory runs out.
void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n);

} // namespace prime
