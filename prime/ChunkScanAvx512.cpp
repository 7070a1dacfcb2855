#include "prime/Avx512Lanes.h"
#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/KernelForms.h"

#if PRIME_HAS_AVX512_KERNEL

#include <algorithm>
#include <bit>

namespace prime {

namespace {

using avx512::Lanes;
using avx512::LanesBelow;

// Four registers to a batch keep the multipliers busy.
constexpr std::int32_t BatchLanes = Avx512BatchLanes;
constexpr std::size_t Vectors = BatchLanes / Lanes;
static_assert(Vectors * Lanes == BatchLanes && BatchLanes <= WidestBatch && ChunkSize % Lanes == 0);

[[gnu::target("avx512f")]] void Store(void* target, __m512i value) noexcept {
    _mm512_storeu_si512(target, value);
}

// The bound of each lane (0 to 2^31 - 1), as TrialBound computes it: the double root truncates
// to the integer root s, and the nearest integer is s + 1 exactly when n > s^2 + s.
[[gnu::target("avx512f")]] __m512i Bounds(__m512i n) noexcept {
    const __m256i low =
        _mm512_cvttpd_epi32(_mm512_sqrt_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n))));
    const __m256i high =
        _mm512_cvttpd_epi32(_mm512_sqrt_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1))));
    const __m512i s = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    const __m512i edge = _mm512_add_epi32(_mm512_mullo_epi32(s, s), s);
    return _mm512_mask_add_epi32(s, _mm512_cmpgt_epi32_mask(n, edge), s, _mm512_set1_epi32(1));
}

// The lanes whose bound (the nearest integer to the root) is m or more: those with
// n > m * (m - 1), from where the root reaches m - 1/2. Cheaper than the bound itself.
[[gnu::target("avx512f")]] __mmask16 BoundReaches(__m512i n, std::int32_t m) noexcept {
    return _mm512_cmpgt_epi32_mask(n, _mm512_set1_epi32(m * (m - 1)));
}

// The lanes where the odd m divides n and m <= bound. Any 32-bit n is a multiple of m exactly
// when n * m^-1 <= floor((2^32 - 1) / m).
[[gnu::target("avx512f")]] __mmask16 SmallOddDivides(__m512i n, std::int32_t m) noexcept {
    const auto inverse = static_cast<int>(InverseOfOdd(static_cast<std::uint32_t>(m)));
    const auto limit = static_cast<int>(0xffffffffU / static_cast<std::uint32_t>(m));
    return _mm512_mask_cmple_epu32_mask(BoundReaches(n, m),
                                        _mm512_mullo_epi32(n, _mm512_set1_epi32(inverse)),
                                        _mm512_set1_epi32(limit));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already.
[[gnu::target("avx512f")]] __mmask16 SmallDivisorDivides(__m512i n) noexcept {
    const __mmask16 byTwo =
        _mm512_mask_testn_epi32_mask(BoundReaches(n, 2), n, _mm512_set1_epi32(1));
    return byTwo | SmallOddDivides(n, 3) | SmallOddDivides(n, 5) | SmallOddDivides(n, 7);
}

// Writes the lanes of values chosen by lanes, in order, from target on (all sixteen lanes are
// written). Compressing in the register and storing it whole is quicker than a compressing
// store on processors that split the latter into many steps.
[[gnu::target("avx512f")]] void StorePacked(void* target, __m512i values,
                                            __mmask16 lanes) noexcept {
    Store(target, _mm512_maskz_compress_epi32(lanes, values));
}

// The bounds of the first count candidates. Only about a quarter of the numbers become
// candidates, so taking the roots here, after the small divisors, saves most of them.
[[gnu::target("avx512f")]] void FillBounds(BatchLists& lists, std::int32_t count) noexcept {
    for (std::int32_t at = 0; at < count; at += Lanes) {
        const auto slot = static_cast<std::size_t>(at);
        // Lanes past count take 0, whose root is exact; the lists have room for their store.
        const __m512i n = _mm512_maskz_loadu_epi32(LanesBelow(count - at), &lists.candidates[slot]);
        Store(&lists.bounds[slot], Bounds(n));
    }
}

// The first stage of the batch scan (FirstStageFn), sixteen numbers at a time.
[[gnu::target("avx512f")]] std::int32_t FirstStage(std::int32_t first, std::int32_t count,
                                                   ChunkBuffers& buffers) noexcept {
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Lanes past the end repeat the last number, so that no lane leaves the 31-bit range.
    const __m512i last = _mm512_set1_epi32(first + (count - 1));
    BatchLists& lists = buffers.Lists();
    std::uint8_t* const verdicts = buffers.Verdicts().data();
    std::int32_t candidates = 0;
    for (std::int32_t base = 0; base < count; base += Lanes) {
        const __m512i n =
            _mm512_min_epu32(_mm512_add_epi32(_mm512_set1_epi32(first + base), steps), last);
        const __mmask16 passed = ~SmallDivisorDivides(n);
        // Only the lanes inside the chunk become candidates.
        const __mmask16 undecided =
            passed & LanesBelow(count - base) & BoundReaches(n, FirstWindowDivisor);
        // ChunkSize is a multiple of Lanes, so the bytes past count still lie in the buffer.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(verdicts + base),
                         _mm512_cvtepi32_epi8(_mm512_maskz_set1_epi32(passed, 1)));
        StorePacked(&lists.candidates[static_cast<std::size_t>(candidates)], n, undecided);
        candidates += std::popcount(static_cast<unsigned>(undecided));
    }
    FillBounds(lists, candidates);
    return candidates;
}

// The lanes of each register of the batch where a divisor from window.first to last divides
// that lane's number. Each inverse is broadcast once and multiplied with every lane's number,
// rotated by the divisor's power of two; hits are gathered by a minimum and tested once at the
// end.
[[gnu::target("avx512f")]] void BatchHits(const DivisorTable& table, const DivisorWindow& window,
                                          std::int32_t last, const __m512i (&n)[Vectors],
                                          __mmask16 (&hits)[Vectors]) noexcept {
    __m512i smallest[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        smallest[v] = _mm512_set1_epi32(-1);
    }
    for (const OddRun run : OddRuns(window.first, last)) {
        const __m512i shift = _mm512_set1_epi32(run.shift);
        __m512i rotated[Vectors];
        for (std::size_t v = 0; v < Vectors; ++v) {
            rotated[v] = _mm512_rorv_epi32(n[v], shift);
        }
#pragma GCC unroll 4
        for (std::size_t j = run.begin; j < run.end; ++j) {
            const __m512i inverse = _mm512_set1_epi32(static_cast<int>(table.oddInverse[j]));
            for (std::size_t v = 0; v < Vectors; ++v) {
                smallest[v] =
                    _mm512_min_epu32(smallest[v], _mm512_mullo_epi32(rotated[v], inverse));
            }
        }
    }
    const __m512i limit = _mm512_set1_epi32(static_cast<int>(window.limit));
    for (std::size_t v = 0; v < Vectors; ++v) {
        hits[v] = _mm512_cmple_epu32_mask(smallest[v], limit);
    }
}

// One bit per lane of the batch, from one mask per register.
[[gnu::target("avx512f")]] std::uint64_t BatchBits(const __mmask16 (&masks)[Vectors]) noexcept {
    std::uint64_t bits = 0;
    for (std::size_t v = 0; v < Vectors; ++v) {
        bits |= std::uint64_t{masks[v]} << (v * Lanes);
    }
    return bits;
}

// The lanes of bits, lowest first. One loop over the whole batch, not one per register, so
// that fewer loop exits are mispredicted.
template <typename Visit> void ForEachLane(std::uint64_t bits, Visit visit) {
    for (; bits != 0; bits &= bits - 1) {
        visit(static_cast<std::size_t>(std::countr_zero(bits)));
    }
}

// The lanes of the batch at numbers and bounds whose number a divisor from window.first up to
// its own bound divides, given hits, where one from window.first to last does.
[[gnu::target("avx512f")]] std::uint64_t
Rejected(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
         const std::uint32_t* numbers, const std::int32_t* bounds, const __m512i (&bound)[Vectors],
         const __mmask16 (&hits)[Vectors]) noexcept {
    const __m512i belowLast = _mm512_set1_epi32(last - 1);
    __mmask16 certain[Vectors];
    __mmask16 doubtful[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        certain[v] = hits[v] & _mm512_cmpgt_epi32_mask(bound[v], belowLast);
        doubtful[v] = hits[v] & ~certain[v];
    }
    std::uint64_t rejected = BatchBits(certain);
    // A number whose bound lies below last was tried with a few divisors too many: a hit counts
    // only when a divisor up to its own bound divides it.
    ForEachLane(BatchBits(doubtful), [&](std::size_t lane) {
        if (FirstDivisorBetween(table, window, bounds[lane], numbers[lane]) != 0) {
            rejected |= std::uint64_t{1} << lane;
        }
    });
    return rejected;
}

// One window of the batch scan (ScanWindowFn), batch by batch. Each register's survivors are
// written only after every lane of the batch was read, and never past its own lanes, so kept
// may lie inside the batch.
[[gnu::target("avx512f")]] std::int32_t ScanWindow(const DivisorTable& table,
                                                   const DivisorWindow& window, std::int32_t first,
                                                   std::int32_t start, std::int32_t count,
                                                   ChunkBuffers& buffers) noexcept {
    BatchLists& lists = buffers.Lists();
    std::uint8_t* const verdicts = buffers.Verdicts().data();
    const __m512i beyondWindow = _mm512_set1_epi32(window.last);
    std::int32_t kept = 0;
    for (std::int32_t batch = start; batch < count; batch += BatchLanes) {
        const auto at = static_cast<std::size_t>(batch);
        const std::int32_t lanes = std::min(BatchLanes, count - batch);
        const std::uint32_t* const numbers = lists.candidates.data() + at;
        const std::int32_t* const bounds = lists.bounds.data() + at;
        // Bounds grow with the numbers: the batch's last one has the largest.
        const std::int32_t last = std::min(window.last, bounds[lanes - 1]);
        // Lanes past the batch repeat its last number, whose answers go unused.
        const __m512i filler = _mm512_set1_epi32(static_cast<int>(numbers[lanes - 1]));
        __mmask16 inside[Vectors];
        __m512i n[Vectors];
        __m512i bound[Vectors];
        for (std::size_t v = 0; v < Vectors; ++v) {
            inside[v] = LanesBelow(lanes - static_cast<std::int32_t>(v) * Lanes);
            n[v] = _mm512_mask_loadu_epi32(filler, inside[v], numbers + v * Lanes);
            bound[v] = _mm512_maskz_loadu_epi32(inside[v], bounds + v * Lanes);
        }
        __mmask16 hits[Vectors];
        BatchHits(table, window, last, n, hits);
        for (std::size_t v = 0; v < Vectors; ++v) {
            hits[v] &= inside[v];
        }
        const std::uint64_t rejected = Rejected(table, window, last, numbers, bounds, bound, hits);
        ForEachLane(rejected, [&](std::size_t lane) {
            verdicts[numbers[lane] - static_cast<std::uint32_t>(first)] = 0;
        });
        for (std::size_t v = 0; v < Vectors; ++v) {
            const auto passed = static_cast<__mmask16>(~(rejected >> (v * Lanes)));
            const __mmask16 keep =
                inside[v] & passed & _mm512_cmpgt_epi32_mask(bound[v], beyondWindow);
            const auto slot = static_cast<std::size_t>(kept);
            StorePacked(&lists.candidates[slot], n[v], keep);
            StorePacked(&lists.bounds[slot], bound[v], keep);
            kept += std::popcount(static_cast<unsigned>(keep));
        }
    }
    return kept;
}

} // namespace

[[gnu::target("avx512f")]] std::span<const std::uint8_t>
ScanChunkAvx512(std::int32_t first, std::int32_t count, ChunkBuffers& buffers) {
    return ScanChunkInBatches<FirstStage, ScanWindow>(first, count, buffers);
}

} // namespace prime

#endif
