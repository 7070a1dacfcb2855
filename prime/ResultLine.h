// The text line the scan records for an accepted number.
#pragma once

#include "rtl/StringList.h"

#include <cstdint>

namespace prime {

// Appends "counter: n" to list, both in plain decimal, building the text on the stack.
// Propagates the list's failure when memory runs out.
void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n);

} // namespace prime
