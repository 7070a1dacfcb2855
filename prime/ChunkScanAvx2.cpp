#include "prime/Avx2Lanes.h"
#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/KernelForms.h"

#if PRIME_HAS_AVX2_KERNEL

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace prime {

namespace {

using avx2::AtMost;
using avx2::LaneBits;
using avx2::Load;

constexpr auto Lanes = static_cast<std::int32_t>(avx2::Lanes);

constexpr std::int32_t BatchLanes = Avx2BatchLanes;
constexpr std::size_t Vectors = BatchLanes / Lanes;
static_assert(Vectors * Lanes == BatchLanes && BatchLanes <= WidestBatch && ChunkSize % Lanes == 0);

[[gnu::target("avx2")]] void Store(void* target, __m256i value) noexcept {
    _mm256_storeu_si256(static_cast<__m256i*>(target), value);
}

// The bound of each lane (0 to 2^31 - 1), as TrialBound computes it: the double root truncates
// to the integer root s, and the nearest integer is s + 1 exactly when n > s^2 + s.
[[gnu::target("avx2")]] __m256i Bounds(__m256i n) noexcept {
    const __m128i low =
        _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n))));
    const __m128i high =
        _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1))));
    const __m256i s = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m256i edge = _mm256_add_epi32(_mm256_mullo_epi32(s, s), s);
    return _mm256_sub_epi32(s, _mm256_cmpgt_epi32(n, edge));
}

// All ones in each lane where the odd m (with its inverse) divides n and m <= bound. Any 32-bit
// n is a multiple of m exactly when n * m^-1 <= floor((2^32 - 1) / m).
[[gnu::target("avx2")]] __m256i SmallOddDivides(__m256i n, __m256i bound, std::int32_t m,
                                                std::uint32_t inverse) noexcept {
    const __m256i product = _mm256_mullo_epi32(n, _mm256_set1_epi32(static_cast<int>(inverse)));
    const auto limit = static_cast<int>(0xffffffffU / static_cast<std::uint32_t>(m));
    return _mm256_and_si256(AtMost(product, _mm256_set1_epi32(limit)),
                            _mm256_cmpgt_epi32(bound, _mm256_set1_epi32(m - 1)));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already.
[[gnu::target("avx2")]] __m256i SmallDivisorDivides(__m256i n, __m256i bound) noexcept {
    const __m256i even =
        _mm256_cmpeq_epi32(_mm256_and_si256(n, _mm256_set1_epi32(1)), _mm256_setzero_si256());
    const __m256i byTwo = _mm256_and_si256(even, _mm256_cmpgt_epi32(bound, _mm256_set1_epi32(1)));
    const __m256i byThree = SmallOddDivides(n, bound, 3, InverseOfOdd(3));
    const __m256i byFive = SmallOddDivides(n, bound, 5, InverseOfOdd(5));
    const __m256i bySeven = SmallOddDivides(n, bound, 7, InverseOfOdd(7));
    return _mm256_or_si256(_mm256_or_si256(byTwo, byThree), _mm256_or_si256(byFive, bySeven));
}

// For each set of lanes (one bit each): one byte per lane, 1 where the lane's bit is set.
constexpr std::array<std::uint64_t, 256> LaneBytes = [] {
    std::array<std::uint64_t, 256> bytes{};
    for (std::size_t bits = 0; bits < bytes.size(); ++bits) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            bytes[bits] |= std::uint64_t{(bits >> lane) & 1U} << (8 * lane);
        }
    }
    return bytes;
}();

// For each set of lanes: the set lanes in increasing order, then the rest, as a permutation.
constexpr std::array<std::array<std::uint8_t, Lanes>, 256> PackedOrder = [] {
    std::array<std::array<std::uint8_t, Lanes>, 256> orders{};
    for (std::size_t bits = 0; bits < orders.size(); ++bits) {
        std::size_t next = 0;
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            if (((bits >> lane) & 1U) != 0) {
                orders[bits][next++] = static_cast<std::uint8_t>(lane);
            }
        }
        while (next < Lanes) {
            orders[bits][next++] = 0;
        }
    }
    return orders;
}();

// Writes the lanes of values chosen by bits, in order, from target on (all eight lanes are
// written). Returns how many were chosen.
[[gnu::target("avx2")]] std::int32_t StorePacked(void* target, __m256i values,
                                                 unsigned bits) noexcept {
    const __m256i order = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(PackedOrder[bits].data())));
    Store(target, _mm256_permutevar8x32_epi32(values, order));
    return std::popcount(bits);
}

// The first stage of the batch scan (FirstStageFn), eight numbers at a time.
[[gnu::target("avx2")]] std::int32_t FirstStage(std::int32_t first, std::int32_t count,
                                                ChunkBuffers& buffers) noexcept {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lanes past the end repeat the last number, so that no lane leaves the 31-bit range.
    const __m256i last = _mm256_set1_epi32(first + (count - 1));
    const __m256i windowsStart = _mm256_set1_epi32(FirstWindowDivisor - 1);
    BatchLists& lists = buffers.Lists();
    std::int32_t candidates = 0;
    for (std::int32_t base = 0; base < count; base += Lanes) {
        const __m256i n =
            _mm256_min_epu32(_mm256_add_epi32(_mm256_set1_epi32(first + base), steps), last);
        const __m256i bound = Bounds(n);
        const unsigned rejected = LaneBits(SmallDivisorDivides(n, bound));
        // Only the lanes inside the chunk become candidates.
        const unsigned inside =
            0xffU >> static_cast<unsigned>(Lanes - std::min(Lanes, count - base));
        const unsigned undecided =
            ~rejected & inside & LaneBits(_mm256_cmpgt_epi32(bound, windowsStart));
        // ChunkSize is a multiple of Lanes, so the bytes past count still lie in the buffer.
        const std::uint64_t verdicts = LaneBytes[~rejected & 0xffU];
        std::memcpy(&buffers.Verdicts()[static_cast<std::size_t>(base)], &verdicts,
                    sizeof verdicts);
        const auto slot = static_cast<std::size_t>(candidates);
        StorePacked(&lists.candidates[slot], n, undecided);
        candidates += StorePacked(&lists.bounds[slot], bound, undecided);
    }
    return candidates;
}

// One bit per lane of the batch: set when a divisor from window.first to last divides that
// lane's number. Each inverse is broadcast once and multiplied with every lane's number, rotated
// by the divisor's power of two; hits are gathered by a minimum and tested once at the end.
[[gnu::target("avx2")]] std::uint64_t BatchHits(const DivisorTable& table,
                                                const DivisorWindow& window, std::int32_t last,
                                                const std::uint32_t* numbers) noexcept {
    __m256i n[Vectors];
    __m256i smallest[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        n[v] = Load(numbers + v * Lanes);
        smallest[v] = _mm256_set1_epi32(-1);
    }
    for (const OddRun run : OddRuns(window.first, last)) {
        const __m128i right = _mm_cvtsi32_si128(run.shift);
        const __m128i left = _mm_cvtsi32_si128(32 - run.shift);
        __m256i rotated[Vectors];
        for (std::size_t v = 0; v < Vectors; ++v) {
            // A left shift by 32 gives 0, so k = 0 leaves the number as it is.
            rotated[v] =
                _mm256_or_si256(_mm256_srl_epi32(n[v], right), _mm256_sll_epi32(n[v], left));
        }
#pragma GCC unroll 4
        for (std::size_t j = run.begin; j < run.end; ++j) {
            const __m256i inverse = _mm256_set1_epi32(static_cast<int>(table.oddInverse[j]));
            for (std::size_t v = 0; v < Vectors; ++v) {
                smallest[v] =
                    _mm256_min_epu32(smallest[v], _mm256_mullo_epi32(rotated[v], inverse));
            }
        }
    }
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(window.limit));
    std::uint64_t hits = 0;
    for (std::size_t v = 0; v < Vectors; ++v) {
        hits |= std::uint64_t{LaneBits(AtMost(smallest[v], limit))} << (v * Lanes);
    }
    return hits;
}

// One bit per lane of the batch at bounds: set where the bound is above value.
[[gnu::target("avx2")]] std::uint64_t BoundsAbove(const std::int32_t* bounds,
                                                  std::int32_t value) noexcept {
    const __m256i threshold = _mm256_set1_epi32(value);
    std::uint64_t above = 0;
    for (std::size_t v = 0; v < Vectors; ++v) {
        above |= std::uint64_t{LaneBits(_mm256_cmpgt_epi32(Load(bounds + v * Lanes), threshold))}
                 << (v * Lanes);
    }
    return above;
}

// The lanes of bits, lowest first.
template <typename Visit> void ForEachLane(std::uint64_t bits, Visit visit) {
    for (; bits != 0; bits &= bits - 1) {
        visit(static_cast<std::size_t>(std::countr_zero(bits)));
    }
}

// Writes the batch's numbers and bounds of the lanes in keep to the candidates from kept on, in
// order, and returns the new count. Every lane is read before any is written, so kept may lie
// inside the batch.
[[gnu::target("avx2")]] std::int32_t Keep(BatchLists& lists, std::size_t at, std::uint64_t keep,
                                          std::int32_t kept) noexcept {
    __m256i numbers[Vectors];
    __m256i bounds[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        numbers[v] = Load(&lists.candidates[at + v * Lanes]);
        bounds[v] = Load(&lists.bounds[at + v * Lanes]);
    }
    for (std::size_t v = 0; v < Vectors; ++v) {
        const auto bits = static_cast<unsigned>(keep >> (v * Lanes)) & 0xffU;
        const auto slot = static_cast<std::size_t>(kept);
        StorePacked(&lists.candidates[slot], numbers[v], bits);
        kept += StorePacked(&lists.bounds[slot], bounds[v], bits);
    }
    return kept;
}

// One window of the batch scan (ScanWindowFn), batch by batch.
[[gnu::target("avx2")]] std::int32_t ScanWindow(const DivisorTable& table,
                                                const DivisorWindow& window, std::int32_t first,
                                                std::int32_t start, std::int32_t count,
                                                ChunkBuffers& buffers) noexcept {
    BatchLists& lists = buffers.Lists();
    std::int32_t kept = 0;
    for (std::int32_t batch = start; batch < count; batch += BatchLanes) {
        const auto at = static_cast<std::size_t>(batch);
        const auto lanes = static_cast<std::size_t>(std::min(BatchLanes, count - batch));
        std::uint32_t* const numbers = lists.candidates.data() + at;
        const std::int32_t* const bounds = lists.bounds.data() + at;
        // The last batch is filled up with copies of its last number, whose answers go unused.
        std::fill(numbers + lanes, numbers + BatchLanes, numbers[lanes - 1]);
        const std::uint64_t inside = (std::uint64_t{2} << (lanes - 1)) - 1;
        // Bounds grow with the numbers: the batch's last one has the largest.
        const std::int32_t last = std::min(window.last, bounds[lanes - 1]);
        const std::uint64_t hits = BatchHits(table, window, last, numbers) & inside;
        std::uint64_t rejected = hits & BoundsAbove(bounds, last - 1);
        // A number whose bound lies below last was tried with a few divisors too many: a hit
        // counts only when a divisor up to its own bound divides it.
        ForEachLane(hits & ~rejected, [&](std::size_t lane) {
            if (FirstDivisorBetween(table, window, bounds[lane], numbers[lane]) != 0) {
                rejected |= std::uint64_t{1} << lane;
            }
        });
        ForEachLane(rejected, [&](std::size_t lane) {
            buffers.Verdicts()[numbers[lane] - static_cast<std::uint32_t>(first)] = 0;
        });
        kept = Keep(lists, at, inside & ~rejected & BoundsAbove(bounds, window.last), kept);
    }
    return kept;
}

} // namespace

[[gnu::target("avx2")]] std::span<const std::uint8_t>
ScanChunkAvx2(std::int32_t first, std::int32_t count, ChunkBuffers& buffers) {
    return ScanChunkInBatches<FirstStage, ScanWindow>(first, count, buffers);
}

} // namespace prime

#endif
