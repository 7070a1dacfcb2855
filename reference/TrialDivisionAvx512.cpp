// The AVX-512 kernel's per-number form: sixteen divisors of one number at a time. Its lane
// operations, joined by the window walk in reference/TrialDivisionInWindows.h.
#include "prime/Avx512Lanes.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "reference/PerNumberForms.h"

#if PRIME_HAS_AVX512_KERNEL

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace prime {

namespace {

#define PRIME_FORM_TARGET gnu::target("avx512f")
#define PRIME_FORM_FIRST_DIVISOR FirstDivisorAvx512

using Vec = __m512i;
constexpr auto Lanes = static_cast<std::size_t>(avx512::Lanes);

[[PRIME_FORM_TARGET]] inline Vec Broadcast(std::uint32_t value) noexcept {
    return _mm512_set1_epi32(static_cast<int>(value));
}

[[PRIME_FORM_TARGET]] inline Vec Min(Vec a, Vec b) noexcept {
    return _mm512_min_epu32(a, b);
}

[[PRIME_FORM_TARGET]] inline Vec Products(const DivisorTable& table, std::size_t j,
                                          Vec rotated) noexcept {
    return _mm512_mullo_epi32(rotated, _mm512_loadu_si512(&table.oddInverse[j]));
}

// The masked load reads nothing past the run: a register is wider than the table reads ahead.
[[PRIME_FORM_TARGET]] inline Vec ProductsBefore(const DivisorTable& table, std::size_t j,
                                                std::size_t end, Vec rotated) noexcept {
    const __mmask16 lanes = avx512::LanesBelow(static_cast<std::int64_t>(end - j));
    return _mm512_mask_mullo_epi32(Broadcast(0xffffffffU), lanes, rotated,
                                   _mm512_maskz_loadu_epi32(lanes, &table.oddInverse[j]));
}

[[PRIME_FORM_TARGET]] inline unsigned AtMostBits(Vec a, Vec b) noexcept {
    return _mm512_cmple_epu32_mask(a, b);
}

} // namespace

} // namespace prime

#include "reference/TrialDivisionInWindows.h"

#endif
