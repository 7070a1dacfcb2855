#include "prime/BatchScan.h"
#include "prime/ChunkBuffers.h"
#include "prime/DivisorTable.h"
#include "prime/InOrderSearch.h"
#include "prime/KernelForms.h"
#include "prime/NeonLanes.h"

#if PRIME_HAS_NEON_KERNEL

#include <arm_neon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace prime {

namespace {

using neon::LaneBits;
using neon::Load;
using neon::RotateRight;

constexpr auto Lanes = static_cast<std::int32_t>(neon::Lanes);

// Eight registers to a batch: with the eight rotated numbers, the eight minimums and the
// divisors' inverses, the loop stays within the 32 vector registers.
constexpr std::int32_t BatchLanes = NeonBatchLanes;
constexpr std::size_t Vectors = BatchLanes / Lanes;
static_assert(Vectors * Lanes == BatchLanes && BatchLanes <= WidestBatch && ChunkSize % Lanes == 0);

void Store(void* target, uint32x4_t value) noexcept {
    vst1q_u32(static_cast<std::uint32_t*>(target), value);
}

// The bound of each lane (0 to 2^31 - 1), as TrialBound computes it: the double root truncates
// to the integer root s, and the nearest integer is s + 1 exactly when n > s^2 + s.
[[nodiscard]] uint32x4_t Bounds(uint32x4_t n) noexcept {
    const uint64x2_t low = vcvtq_u64_f64(vsqrtq_f64(vcvtq_f64_u64(vmovl_u32(vget_low_u32(n)))));
    const uint64x2_t high = vcvtq_u64_f64(vsqrtq_f64(vcvtq_f64_u64(vmovl_high_u32(n))));
    const uint32x4_t s = vcombine_u32(vmovn_u64(low), vmovn_u64(high));
    const uint32x4_t edge = vmlaq_u32(s, s, s);
    // All ones, minus one, where the root is nearer to s + 1.
    return vsubq_u32(s, vcgtq_u32(n, edge));
}

// All ones in each lane where the odd m divides n and m <= bound. Any 32-bit n is a multiple of
// m exactly when n * m^-1 <= floor((2^32 - 1) / m).
[[nodiscard]] uint32x4_t SmallOddDivides(uint32x4_t n, uint32x4_t bound, std::uint32_t m) noexcept {
    const uint32x4_t product = vmulq_n_u32(n, InverseOfOdd(m));
    return vandq_u32(vcleq_u32(product, vdupq_n_u32(0xffffffffU / m)),
                     vcgeq_u32(bound, vdupq_n_u32(m)));
}

// The divisors 2 to 7 in one pass: a multiple of 4 or 6 is one of 2 already.
[[nodiscard]] uint32x4_t SmallDivisorDivides(uint32x4_t n, uint32x4_t bound) noexcept {
    const uint32x4_t even = vceqq_u32(vandq_u32(n, vdupq_n_u32(1)), vdupq_n_u32(0));
    const uint32x4_t byTwo = vandq_u32(even, vcgeq_u32(bound, vdupq_n_u32(2)));
    return vorrq_u32(vorrq_u32(byTwo, SmallOddDivides(n, bound, 3)),
                     vorrq_u32(SmallOddDivides(n, bound, 5), SmallOddDivides(n, bound, 7)));
}

// For each set of lanes (one bit each): one byte per lane, 1 where the lane's bit is set.
constexpr std::array<std::uint32_t, 16> LaneBytes = [] {
    std::array<std::uint32_t, 16> bytes{};
    for (std::size_t bits = 0; bits < bytes.size(); ++bits) {
        for (std::size_t lane = 0; lane < neon::Lanes; ++lane) {
            bytes[bits] |= static_cast<std::uint32_t>((bits >> lane) & 1U) << (8 * lane);
        }
    }
    return bytes;
}();

// For each set of lanes: the bytes of the set lanes in increasing order, then those of lane 0,
// as a byte table lookup.
constexpr std::array<std::array<std::uint8_t, 16>, 16> PackedOrder = [] {
    std::array<std::array<std::uint8_t, 16>, 16> orders{};
    for (std::size_t bits = 0; bits < orders.size(); ++bits) {
        std::size_t next = 0;
        for (std::size_t lane = 0; lane < neon::Lanes; ++lane) {
            if (((bits >> lane) & 1U) != 0) {
                for (std::size_t byte = 0; byte < 4; ++byte) {
                    orders[bits][4 * next + byte] = static_cast<std::uint8_t>(4 * lane + byte);
                }
                ++next;
            }
        }
        for (; next < neon::Lanes; ++next) {
            for (std::size_t byte = 0; byte < 4; ++byte) {
                orders[bits][4 * next + byte] = static_cast<std::uint8_t>(byte);
            }
        }
    }
    return orders;
}();

// Writes the lanes of values chosen by bits, in order, from target on (all four lanes are
// written). Returns how many were chosen.
std::int32_t StorePacked(void* target, uint32x4_t values, unsigned bits) noexcept {
    const uint8x16_t order = vld1q_u8(PackedOrder[bits].data());
    Store(target, vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(values), order)));
    return std::popcount(bits);
}

// The first stage of the batch scan (FirstStageFn), four numbers at a time.
std::int32_t FirstStage(std::int32_t first, std::int32_t count, ChunkBuffers& buffers) noexcept {
    const uint32x4_t steps = {0, 1, 2, 3};
    // Lanes past the end repeat the last number, so that no lane leaves the 31-bit range.
    const uint32x4_t last = vdupq_n_u32(static_cast<std::uint32_t>(first + (count - 1)));
    const uint32x4_t windowsStart = vdupq_n_u32(FirstWindowDivisor);
    BatchLists& lists = buffers.Lists();
    std::int32_t candidates = 0;
    for (std::int32_t base = 0; base < count; base += Lanes) {
        const uint32x4_t n = vminq_u32(
            vaddq_u32(vdupq_n_u32(static_cast<std::uint32_t>(first + base)), steps), last);
        const uint32x4_t bound = Bounds(n);
        const unsigned rejected = LaneBits(SmallDivisorDivides(n, bound));
        // Only the lanes inside the chunk become candidates.
        const unsigned inside =
            0xfU >> static_cast<unsigned>(Lanes - std::min(Lanes, count - base));
        const unsigned undecided = ~rejected & inside & LaneBits(vcgeq_u32(bound, windowsStart));
        // ChunkSize is a multiple of Lanes, so the bytes past count still lie in the buffer.
        const std::uint32_t verdicts = LaneBytes[~rejected & 0xfU];
        std::memcpy(&buffers.Verdicts()[static_cast<std::size_t>(base)], &verdicts,
                    sizeof verdicts);
        const auto slot = static_cast<std::size_t>(candidates);
        StorePacked(&lists.candidates[slot], n, undecided);
        candidates += StorePacked(&lists.bounds[slot], bound, undecided);
    }
    return candidates;
}

// Every register's smallest product with the next four inverses of the run from j on, each
// taken from its lane of one load.
[[gnu::always_inline]] inline void FourDivisors(const DivisorTable& table, std::size_t j,
                                                const uint32x4_t (&rotated)[Vectors],
                                                uint32x4_t (&smallest)[Vectors]) noexcept {
    const uint32x4_t inverses = Load(&table.oddInverse[j]);
    for (std::size_t v = 0; v < Vectors; ++v) {
        smallest[v] = vminq_u32(smallest[v], vmulq_laneq_u32(rotated[v], inverses, 0));
    }
    for (std::size_t v = 0; v < Vectors; ++v) {
        smallest[v] = vminq_u32(smallest[v], vmulq_laneq_u32(rotated[v], inverses, 1));
    }
    for (std::size_t v = 0; v < Vectors; ++v) {
        smallest[v] = vminq_u32(smallest[v], vmulq_laneq_u32(rotated[v], inverses, 2));
    }
    for (std::size_t v = 0; v < Vectors; ++v) {
        smallest[v] = vminq_u32(smallest[v], vmulq_laneq_u32(rotated[v], inverses, 3));
    }
}

// One bit per lane of the batch: set when a divisor from window.first to last divides that
// lane's number. Each load of inverses serves four divisors, one lane each, multiplied with
// every lane's number, rotated by the divisor's power of two; hits are gathered by a minimum and
// tested once at the end.
std::uint64_t BatchHits(const DivisorTable& table, const DivisorWindow& window, std::int32_t last,
                        const std::uint32_t* numbers) noexcept {
    uint32x4_t n[Vectors];
    uint32x4_t smallest[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        n[v] = Load(numbers + v * neon::Lanes);
        smallest[v] = vdupq_n_u32(0xffffffffU);
    }
    for (const OddRun run : OddRuns(window.first, last)) {
        uint32x4_t rotated[Vectors];
        for (std::size_t v = 0; v < Vectors; ++v) {
            rotated[v] = RotateRight(n[v], run.shift);
        }
        std::size_t j = run.begin;
        for (; j + neon::Lanes <= run.end; j += neon::Lanes) {
            FourDivisors(table, j, rotated, smallest);
        }
        for (; j < run.end; ++j) {
            const std::uint32_t inverse = table.oddInverse[j];
            for (std::size_t v = 0; v < Vectors; ++v) {
                smallest[v] = vminq_u32(smallest[v], vmulq_n_u32(rotated[v], inverse));
            }
        }
    }
    const uint32x4_t limit = vdupq_n_u32(window.limit);
    std::uint64_t hits = 0;
    for (std::size_t v = 0; v < Vectors; ++v) {
        hits |= std::uint64_t{LaneBits(vcleq_u32(smallest[v], limit))} << (v * neon::Lanes);
    }
    return hits;
}

// One bit per lane of the batch at bounds: set where the bound is above value.
std::uint64_t BoundsAbove(const std::int32_t* bounds, std::int32_t value) noexcept {
    const int32x4_t threshold = vdupq_n_s32(value);
    std::uint64_t above = 0;
    for (std::size_t v = 0; v < Vectors; ++v) {
        const int32x4_t bound = vld1q_s32(bounds + v * neon::Lanes);
        above |= std::uint64_t{LaneBits(vcgtq_s32(bound, threshold))} << (v * neon::Lanes);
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
std::int32_t Keep(BatchLists& lists, std::size_t at, std::uint64_t keep,
                  std::int32_t kept) noexcept {
    uint32x4_t numbers[Vectors];
    uint32x4_t bounds[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v) {
        numbers[v] = Load(&lists.candidates[at + v * neon::Lanes]);
        bounds[v] = Load(&lists.bounds[at + v * neon::Lanes]);
    }
    for (std::size_t v = 0; v < Vectors; ++v) {
        const auto bits = static_cast<unsigned>(keep >> (v * neon::Lanes)) & 0xfU;
        const auto slot = static_cast<std::size_t>(kept);
        StorePacked(&lists.candidates[slot], numbers[v], bits);
        kept += StorePacked(&lists.bounds[slot], bounds[v], bits);
    }
    return kept;
}

// One window of the batch scan (ScanWindowFn), batch by batch.
std::int32_t ScanWindow(const DivisorTable& table, const DivisorWindow& window, std::int32_t first,
                        std::int32_t start, std::int32_t count, ChunkBuffers& buffers) noexcept {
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

std::span<const std::uint8_t> ScanChunkNeon(std::int32_t first, std::int32_t count,
                                            ChunkBuffers& buffers) {
    return ScanChunkInBatches<FirstStage, ScanWindow>(first, count, buffers);
}

} // namespace prime

#endif
