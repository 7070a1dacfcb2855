// The chunk scan of the batch kernels, written once: each batch kernel's file includes it after
// its lane operations, which it defines in the unnamed namespace of prime, a namespace of that
// file's own. The scan joins them there, so that it is compiled once for each instruction set,
// every lane operation inlines, and no inline function has two instruction sets under one name;
// only the chunk form it defines, PRIME_BATCH_SCAN_CHUNK, is seen outside. Hence no include
// guard, and no includes of its own: the including file has included prime/BatchScan.h,
// prime/ChunkBuffers.h, prime/TrialBound.h, <algorithm>, <cstddef>, <cstdint>, <span> and
// <utility>.
//
// The including file defines two macros, undefined again at the end of this file:
//   PRIME_BATCH_TARGET   the attribute that gives a function its instruction set
//   PRIME_BATCH_SCAN_CHUNK
//                        the name of the kernel's chunk form, declared in prime/KernelForms.h
// and, in the unnamed namespace of prime:
//   Vec                  a register of 32-bit lanes
//   Lanes                lanes a register (a size_t that divides 64)
//   KernelBatchLanes     lanes a full batch, a multiple of Lanes (the kernel's batchLanes)
//   InversesPerLoad      how many table entries LoadInverses(at) reads, from at on
//   LowerBy<k>(s, r, inverses)
//                        the unsigned minimum of s and r times the inverse in place k of
//                        inverses (from LoadInverses or, in place 0, from Broadcast), lane by lane
//   Load, Store          a whole register from and to memory, unaligned
//   Broadcast(x)         x in every lane
//   Rotation, RotationBy(shift), Rotate(n, rotation)
//                        the right rotation by shift (0 to 31) of every lane
//   AtMostBits(a, b)     one bit a lane (lane 0 in bit 0) where a <= b, unsigned
//   AboveBits(a, b)      one bit a lane where a > b, signed
//   StorePacked(t, v, bits)
//                        writes the lanes of v chosen by bits, in order, from t on (a whole
//                        register is written); returns how many were chosen
//   Consecutive(first, last)
//                        first, first + 1, ... in the lanes, none above last
//   SmallDivisorBits(n)  one bit a lane where a d from 2 to 7 up to the lane's bound divides n
//   StoreVerdicts(at, passed)
//                        one byte a lane from at on, 1 where passed has the lane's bit; may
//                        write a whole register's lanes
//   Bounds(n)            TrialBound of each lane (0 to 2^31 - 1)

namespace prime {

namespace {

// Lanes and registers in a full batch.
inline constexpr auto BatchLanes = static_cast<std::size_t>(KernelBatchLanes);
inline constexpr std::size_t Registers = BatchLanes / Lanes;
static_assert(Registers * Lanes == BatchLanes && BatchLanes <= WidestBatch &&
              ChunkSize % Lanes == 0 && 64 % Lanes == 0);

template <std::size_t R> using BatchSet = LaneSet<R * Lanes>;

// The lanes of R registers of values that lie above threshold (signed).
template <std::size_t R>
[[PRIME_BATCH_TARGET]] inline BatchSet<R> LanesAbove(const Vec (&values)[R],
                                                     std::int32_t threshold) {
    const Vec level = Broadcast(static_cast<std::uint32_t>(threshold));
    BatchSet<R> above;
    for (std::size_t v = 0; v < R; ++v) {
        above.AddRegister(v * Lanes, AboveBits(values[v], level));
    }
    return above;
}

// Every register's smallest product so far, lowered by the products with the inverse of place K
// of inverses.
template <std::size_t K, std::size_t R>
[[PRIME_BATCH_TARGET]] [[gnu::always_inline]] inline void
LowerByPlace(Vec inverses, const Vec (&rotated)[R], Vec (&smallest)[R]) {
    for (std::size_t v = 0; v < R; ++v) {
        smallest[v] = LowerBy<K>(smallest[v], rotated[v], inverses);
    }
}

template <std::size_t R, std::size_t... K>
[[PRIME_BATCH_TARGET]] [[gnu::always_inline]] inline void
LowerByEachPlace(Vec inverses, const Vec (&rotated)[R], Vec (&smallest)[R],
                 std::index_sequence<K...> /*places*/) {
    (LowerByPlace<K>(inverses, rotated, smallest), ...);
}

// The lanes of R registers of numbers n where a divisor from window.first to last divides the
// lane's number. Each load of inverses serves every register, its numbers rotated by the
// divisor's power of two; the hits are gathered by a minimum and tested once at the end.
template <std::size_t R>
[[PRIME_BATCH_TARGET]] inline BatchSet<R>
Hits(const DivisorTable& table, const DivisorWindow& window, std::int32_t last, const Vec (&n)[R]) {
    Vec smallest[R];
    for (std::size_t v = 0; v < R; ++v) {
        smallest[v] = Broadcast(0xffffffffU);
    }
    for (const OddRun run : OddRuns(window.first, last)) {
        const Rotation rotation = RotationBy(run.shift);
        Vec rotated[R];
        for (std::size_t v = 0; v < R; ++v) {
            rotated[v] = Rotate(n[v], rotation);
        }
        std::size_t j = run.begin;
        for (; j + InversesPerLoad <= run.end; j += InversesPerLoad) {
            LowerByEachPlace(LoadInverses(&table.oddInverse[j]), rotated, smallest,
                             std::make_index_sequence<InversesPerLoad>());
        }
        for (; j < run.end; ++j) {
            LowerByPlace<0>(Broadcast(table.oddInverse[j]), rotated, smallest);
        }
    }
    const Vec limit = Broadcast(window.limit);
    BatchSet<R> hits;
    for (std::size_t v = 0; v < R; ++v) {
        hits.AddRegister(v * Lanes, AtMostBits(smallest[v], limit));
    }
    return hits;
}

// One batch of lanes (1 to R * Lanes) candidates from at on through the window, in R registers:
// records the rejected numbers, and writes those that need the next window (numbers and
// bounds) to the candidates from kept on, in order. Returns the new kept. Every lane is read
// before any is written, so kept may lie inside the batch.
template <std::size_t R>
[[PRIME_BATCH_TARGET]] inline std::int32_t
ScanBatch(const DivisorTable& table, const DivisorWindow& window, std::int32_t first,
          std::size_t at, std::size_t lanes, ChunkBuffers& buffers, std::int32_t kept) {
    BatchLists& lists = buffers.Lists();
    std::uint32_t* const numbers = lists.candidates.data() + at;
    const std::int32_t* const bounds = lists.bounds.data() + at;
    // A short batch is filled up with copies of its last number, whose answers go unused.
    std::fill(numbers + lanes, numbers + R * Lanes, numbers[lanes - 1]);
    // Bounds grow with the numbers: the batch's last one has the largest.
    const std::int32_t last = std::min(window.last, bounds[lanes - 1]);
    Vec n[R];
    Vec bound[R];
    for (std::size_t v = 0; v < R; ++v) {
        n[v] = Load(numbers + v * Lanes);
        bound[v] = Load(bounds + v * Lanes);
    }
    const BatchSet<R> inside = BatchSet<R>::Below(lanes);
    const BatchSet<R> hits = Hits(table, window, last, n) & inside;
    BatchSet<R> rejected = hits & LanesAbove(bound, last - 1);
    // A number whose bound lies below last was tried with a few divisors too many.
    hits.Without(rejected).ForEach([&](std::size_t lane) {
        if (DividesWithinBound(table, window, bounds[lane], last, numbers[lane])) {
            rejected.Add(lane);
        }
    });
    std::uint8_t* const verdicts = buffers.Verdicts().data();
    rejected.ForEach(
        [&](std::size_t lane) { verdicts[numbers[lane] - static_cast<std::uint32_t>(first)] = 0; });
    const BatchSet<R> keep = inside.Without(rejected) & LanesAbove(bound, window.last);
    for (std::size_t v = 0; v < R; ++v) {
        const unsigned bits = keep.Register(v * Lanes, Lanes);
        const auto slot = static_cast<std::size_t>(kept);
        StorePacked(&lists.candidates[slot], n[v], bits);
        kept += StorePacked(&lists.bounds[slot], bound[v], bits);
    }
    return kept;
}

// The window's last batch of lanes candidates (1 to R * Lanes), in the fewest registers that
// hold it.
template <std::size_t R>
[[PRIME_BATCH_TARGET]] inline std::int32_t
ScanLastBatch(const DivisorTable& table, const DivisorWindow& window, std::int32_t first,
              std::size_t at, std::size_t lanes, ChunkBuffers& buffers, std::int32_t kept) {
    if constexpr (R > 1) {
        if (lanes <= (R - 1) * Lanes) {
            return ScanLastBatch<R - 1>(table, window, first, at, lanes, buffers, kept);
        }
    }
    return ScanBatch<R>(table, window, first, at, lanes, buffers, kept);
}

// Runs the candidates from start to count through one window: records the rejected ones and
// moves those that need the next window to the front, in order. Returns how many moved.
[[PRIME_BATCH_TARGET]] inline std::int32_t ScanWindow(const DivisorTable& table,
                                                      const DivisorWindow& window,
                                                      std::int32_t first, std::int32_t start,
                                                      std::int32_t count, ChunkBuffers& buffers) {
    const auto end = static_cast<std::size_t>(count);
    auto at = static_cast<std::size_t>(start);
    std::int32_t kept = 0;
    for (; end - at >= BatchLanes; at += BatchLanes) {
        kept = ScanBatch<Registers>(table, window, first, at, BatchLanes, buffers, kept);
    }
    if (at < end) {
        kept = ScanLastBatch<Registers>(table, window, first, at, end - at, buffers, kept);
    }
    return kept;
}

// Every number's verdict by the divisors below FirstWindowDivisor, and the numbers still
// undecided (those that pass with a bound of FirstWindowDivisor or more) listed as candidates
// with their bounds. Returns how many there are.
[[PRIME_BATCH_TARGET]] inline std::int32_t FirstStage(std::int32_t first, std::int32_t count,
                                                      ChunkBuffers& buffers) {
    // Lanes past the end repeat the last number, so that no lane leaves the 31-bit range.
    const std::int32_t last = first + (count - 1);
    const Vec windowsStart = Broadcast(FirstWindowDivisor * (FirstWindowDivisor - 1));
    constexpr auto width = static_cast<std::int32_t>(Lanes);
    BatchLists& lists = buffers.Lists();
    std::uint8_t* const verdicts = buffers.Verdicts().data();
    std::int32_t candidates = 0;
    for (std::int32_t base = 0; base < count; base += width) {
        const Vec n = Consecutive(first + base, last);
        const unsigned passed = ~SmallDivisorBits(n) & FirstLanes(width, width);
        // Only the lanes inside the chunk become candidates; a bound of FirstWindowDivisor or
        // more is n > FirstWindowDivisor * (FirstWindowDivisor - 1), cheaper than the bound.
        const unsigned undecided =
            passed & FirstLanes(count - base, width) & AboveBits(n, windowsStart);
        // ChunkSize is a multiple of Lanes, so the bytes past count still lie in the buffer.
        StoreVerdicts(verdicts + base, passed);
        candidates +=
            StorePacked(&lists.candidates[static_cast<std::size_t>(candidates)], n, undecided);
    }
    // Only about a quarter of the numbers become candidates, so the roots are taken for them
    // alone. The lanes past the last candidate hold numbers too, whose bounds go unused.
    for (std::size_t at = 0; at < static_cast<std::size_t>(candidates); at += Lanes) {
        Store(&lists.bounds[at], Bounds(Load(&lists.candidates[at])));
    }
    return candidates;
}

} // namespace

// The kernel's chunk form, with the contract of ScanChunk: defined here once for each kernel's
// file, which includes this one once.
[[PRIME_BATCH_TARGET]] std::span<const std::uint8_t>
PRIME_BATCH_SCAN_CHUNK( // NOLINT(misc-definitions-in-headers)
    std::int32_t first, std::int32_t count, ChunkBuffers& buffers) {
    // The first number's bound raises for a negative one, as IsPrime would; the numbers after
    // a non-negative first are all non-negative.
    static_cast<void>(TrialBound(first));
    const DivisorTable& table = Divisors();
    std::int32_t candidates = FirstStage(first, count, buffers);
    const std::int32_t* const bounds = buffers.Lists().bounds.data();
    for (const DivisorWindow& window : Windows) {
        // The candidates whose bound lies below the window are accepted; they come first.
        const auto start = static_cast<std::int32_t>(
            std::lower_bound(bounds, bounds + candidates, window.first) - bounds);
        if (start == candidates) {
            break;
        }
        candidates = ScanWindow(table, window, first, start, candidates, buffers);
    }
    return buffers.Verdicts().first(static_cast<std::size_t>(count));
}

} // namespace prime

#undef PRIME_BATCH_SCAN_CHUNK
#undef PRIME_BATCH_TARGET
