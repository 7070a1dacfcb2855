// How many processors the process may run on. Implemented once per system.
#pragma once

namespace rtl {

// The number of processors the system lets this process run on, at least 1: those of its
// affinity mask, lowered to its share of processor time where the system caps that (a
// container's quota). Gives 1 where the system cannot tell. Raises nothing but std::bad_alloc.
[[nodiscard]] int UsableProcessorCount();

} // namespace rtl
