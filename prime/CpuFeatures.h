// What this processor and system can run, for the list of kernels.
#pragma once

namespace prime {

// True when the processor has AVX2 and the system saves the ymm registers. Checked once, safely
// from any thread; false where the AVX2 kernel is not built.
[[nodiscard]] bool HasAvx2() noexcept;

// True when the processor has AVX-512F and the system saves the zmm and mask registers. Checked
// once, safely from any thread; false where the AVX-512 kernel is not built.
[[nodiscard]] bool HasAvx512() noexcept;

// True where the NEON kernel is built: NEON is part of the arm64 architecture, so every arm64
// processor and system runs it.
[[nodiscard]] bool HasNeon() noexcept;

} // namespace prime
