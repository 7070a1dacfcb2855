// Checks IsPrime, both forms of every kernel that runs here (the chunk form of the batch kernels;
// the portable one only loops over its per-number form) and the bound against a sieve of its own,
// on all cores: by default for every n from 0 to 2147483647 in the range scan's chunks, with
// --bounded for the parts where faults would show first (all n below 2^24, the last 2^22 numbers
// below 2^31, p^2 - 1 to p^2 + 1 and p*q - 1 to p*q + 1 for every sieving prime p and the next
// prime q, the numbers whose bound is at the edge of a divisor window, and short ranges from 0,
// from 1 and up to 2147483647), there in chunks of many sizes so that chunk edges fall everywhere.
// Then the range scan FindPrimes, line by line: by default the whole range on every usable
// processor, with --bounded short ranges, ranges across the edges of its items and ranges up to
// 2147483647 on 1, 2, 3 and more threads than items. Exit status 0 when every form agrees
// everywhere.

#include "prime/ChunkScan.h"
#include "prime/DivisorTable.h"
#include "prime/FindPrimes.h"
#include "prime/IsPrime.h"
#include "prime/Kernels.h"
#include "prime/SharedScan.h"
#include "prime/TrialBound.h"
#include "reference/PerNumberForms.h"
#include "reference/SmallestFactorSieve.h"
#include "rtl/ProcessorCount.h"
#include "rtl/StringList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t WholeRange = std::int64_t{1} << 31;
constexpr std::int64_t WindowSize = std::int64_t{1} << 16;

// The primes below 2^31 (105097565) plus 0 and 1.
constexpr std::uint64_t AcceptedInWholeRange = 105097567;

constexpr std::size_t ExamplesKept = 3;

// Numbers first to first + count - 1, handed to the chunk scan in pieces of chunk numbers.
struct Window {
    std::int64_t first;
    std::int64_t count;
    std::int32_t chunk = prime::ChunkSize;
};

// Chunk sizes for the bounded check: one number, around a vector of eight and of sixteen lanes
// and around each kernel's batch, and around the range scan's own chunk.
std::vector<std::int32_t> BoundedChunks() {
    std::vector<std::int32_t> chunks = {
        1, 7, 8, 9, 15, 16, 17, 97, prime::ChunkSize - 1, prime::ChunkSize};
    for (const prime::Kernel& kernel : prime::Kernels()) {
        if (kernel.batchLanes > 1) {
            chunks.insert(chunks.end(),
                          {kernel.batchLanes - 1, kernel.batchLanes, kernel.batchLanes + 1});
        }
    }
    return chunks;
}

// A checked form of the test. answer(n) is the first divisor found, 0 when n is accepted; a
// form that gives only its verdict answers -1 for a rejected n.
struct Form {
    std::string name;
    prime::FirstDivisorFn answer;
    bool verdictOnly;
};

// A checked chunk form, with the contract of ScanChunk.
struct ChunkForm {
    std::string name;
    prime::ScanChunkFn scan;
};

struct Example {
    std::int32_t n;
    std::int32_t expected;
    std::int32_t answer;
};

// What one thread found for one form (or for the bound).
struct Tally {
    std::uint64_t disagreements = 0;
    std::uint64_t accepted = 0;
    std::vector<Example> examples;

    void Disagree(std::int32_t n, std::int32_t expected, std::int32_t answer) {
        ++disagreements;
        if (examples.size() < ExamplesKept) {
            examples.push_back({n, expected, answer});
        }
    }

    void Merge(const Tally& other) {
        disagreements += other.disagreements;
        accepted += other.accepted;
        for (const Example& example : other.examples) {
            if (examples.size() < ExamplesKept) {
                examples.push_back(example);
            }
        }
    }
};

std::int32_t VerdictOfIsPrime(std::int32_t n) {
    return prime::IsPrime(n) ? 0 : -1;
}

// IsPrime's verdict and the per-number form of every kernel that runs here.
std::vector<Form> FormsToCheck() {
    std::vector<Form> forms = {{"IsPrime", VerdictOfIsPrime, true}};
    for (const prime::PerNumberForm& form : prime::PerNumberForms()) {
        if (form.runsHere()) {
            forms.push_back({std::string(form.name), form.firstDivisor, false});
        } else {
            std::printf("%s: skipped, this CPU cannot run it\n", std::string(form.name).c_str());
        }
    }
    return forms;
}

// The chunk form of every batch kernel that runs here.
std::vector<ChunkForm> ChunkFormsToCheck() {
    std::vector<ChunkForm> forms;
    for (const prime::Kernel& kernel : prime::Kernels()) {
        if (kernel.runsHere() && kernel.batchLanes > 1) {
            forms.push_back(
                {"chunk scan (" + std::string(kernel.name) + " batches)", kernel.scanChunk});
        }
    }
    return forms;
}

void AddWindows(std::vector<Window>& windows, std::int64_t first, std::int64_t end) {
    for (std::int64_t start = first; start < end; start += WindowSize) {
        windows.push_back({start, std::min(WindowSize, end - start)});
    }
}

std::vector<Window> WholeRangeWindows() {
    std::vector<Window> windows;
    AddWindows(windows, 0, WholeRange);
    return windows;
}

// n = s^2 + s is the last number with bound s: the numbers around it for each s at the edges
// of a divisor window, two of the widest batches either side.
void AddWindowEdges(std::vector<Window>& windows) {
    std::int64_t reach = 40;
    for (const prime::Kernel& kernel : prime::Kernels()) {
        reach = std::max<std::int64_t>(reach, 2 * kernel.batchLanes);
    }
    for (const prime::DivisorWindow& divisors : prime::Windows) {
        for (const std::int64_t edge : {divisors.first, divisors.last}) {
            for (std::int64_t s = edge - 1; s <= edge + 1 && s < prime::LargestBound; ++s) {
                const std::int64_t first = std::max<std::int64_t>(0, s * s + s - reach);
                windows.push_back({first, s * s + s + reach - first});
            }
        }
    }
}

std::vector<Window> BoundedWindows(const sieve::SmallestFactorSieve& sieve) {
    std::vector<Window> windows;
    AddWindows(windows, 0, std::int64_t{1} << 24);
    AddWindows(windows, WholeRange - (std::int64_t{1} << 22), WholeRange);
    const std::vector<std::uint16_t>& primes = sieve.Primes();
    for (std::size_t i = 0; i < primes.size(); ++i) {
        const std::int64_t p = primes[i];
        windows.push_back({p * p - 1, 3});
        // The bound of p*q lies between p and q: the first divisor is in the bound's window.
        if (i + 1 < primes.size() && p * primes[i + 1] < WholeRange - 1) {
            windows.push_back({p * primes[i + 1] - 1, 3});
        }
    }
    AddWindowEdges(windows);
    for (const std::int64_t count : {1, 2, 3, 25, 100, 5000}) {
        windows.push_back({0, count});
        windows.push_back({1, count});
        windows.push_back({WholeRange - count, count});
    }
    const std::vector<std::int32_t> chunks = BoundedChunks();
    for (std::size_t w = 0; w < windows.size(); ++w) {
        windows[w].chunk = chunks[w % chunks.size()];
    }
    return windows;
}

// The integer nearest to sqrt(n) by integer arithmetic alone: s grows while (s + 1)^2 <= n.
class ExactRoot {
public:
    std::int32_t Nearest(std::int64_t n) {
        while ((root_ + 1) * (root_ + 1) <= n) {
            ++root_;
        }
        return static_cast<std::int32_t>(n - root_ * root_ > root_ ? root_ + 1 : root_);
    }

private:
    std::int64_t root_ = 0;
};

void CheckBound(const Window& window, Tally& tally) {
    ExactRoot root;
    for (std::int64_t n = window.first; n < window.first + window.count; ++n) {
        const auto value = static_cast<std::int32_t>(n);
        const std::int32_t expected = root.Nearest(n);
        const std::int32_t answer = prime::TrialBound(value);
        if (answer != expected) {
            tally.Disagree(value, expected, answer);
        }
    }
}

void CheckForm(const Form& form, const Window& window, const std::vector<std::uint16_t>& factors,
               Tally& tally) {
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const auto n = static_cast<std::int32_t>(window.first + static_cast<std::int64_t>(i));
        const std::int32_t expected = factors[i];
        const std::int32_t answer = form.answer(n);
        const bool agrees =
            form.verdictOnly ? (answer == 0) == (expected == 0) : answer == expected;
        if (!agrees) {
            tally.Disagree(n, expected, answer);
        }
        tally.accepted += answer == 0 ? 1U : 0U;
    }
}

// The verdicts of a chunk form over the window, chunk by chunk; a rejected number answers -1.
void CheckChunkForm(const ChunkForm& form, const Window& window,
                    const std::vector<std::uint16_t>& factors, prime::ChunkBuffers& buffers,
                    Tally& tally) {
    for (std::int64_t offset = 0; offset < window.count; offset += window.chunk) {
        const auto first = static_cast<std::int32_t>(window.first + offset);
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(window.chunk, window.count - offset));
        const std::span<const std::uint8_t> verdicts = form.scan(first, count, buffers);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t expected = factors[static_cast<std::size_t>(offset + i)];
            const bool accepted = verdicts[static_cast<std::size_t>(i)] != 0;
            if (accepted != (expected == 0)) {
                tally.Disagree(first + i, expected, accepted ? 0 : -1);
            }
            tally.accepted += accepted ? 1U : 0U;
        }
    }
}

// Tallies per checked item: the sieve's own count first, then the bound, then each form, then
// each chunk form.
struct Tallies {
    Tally sieve;
    Tally bound;
    std::vector<Tally> forms;
    std::vector<Tally> chunkForms;
};

// What is checked: the per-number forms and the chunk forms.
struct Checked {
    std::vector<Form> forms;
    std::vector<ChunkForm> chunkForms;

    [[nodiscard]] Tallies NoTallies() const {
        return {{}, {}, std::vector<Tally>(forms.size()), std::vector<Tally>(chunkForms.size())};
    }
};

void CheckWindows(const sieve::SmallestFactorSieve& sieve, const std::vector<Window>& windows,
                  const Checked& checked, std::atomic<std::size_t>& next, Tallies& tallies) {
    std::vector<std::uint16_t> factors;
    const auto buffers = std::make_unique<prime::ChunkBuffers>();
    for (std::size_t w = next++; w < windows.size(); w = next++) {
        const Window& window = windows[w];
        factors.resize(static_cast<std::size_t>(window.count));
        sieve.Fill(window.first, factors);
        tallies.sieve.accepted += static_cast<std::uint64_t>(
            std::count(factors.begin(), factors.end(), std::uint16_t{0}));
        CheckBound(window, tallies.bound);
        for (std::size_t f = 0; f < checked.forms.size(); ++f) {
            CheckForm(checked.forms[f], window, factors, tallies.forms[f]);
        }
        for (std::size_t f = 0; f < checked.chunkForms.size(); ++f) {
            CheckChunkForm(checked.chunkForms[f], window, factors, *buffers, tallies.chunkForms[f]);
        }
    }
}

Tallies CheckOnAllCores(const sieve::SmallestFactorSieve& sieve, const std::vector<Window>& windows,
                        const Checked& checked) {
    const unsigned threadCount = std::max(1U, std::thread::hardware_concurrency());
    std::int64_t numbers = 0;
    for (const Window& window : windows) {
        numbers += window.count;
    }
    std::printf("checking %lld numbers on %u threads\n", static_cast<long long>(numbers),
                threadCount);
    std::fflush(stdout);
    std::vector<Tallies> perThread(threadCount, checked.NoTallies());
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (Tallies& tallies : perThread) {
        threads.emplace_back(CheckWindows, std::cref(sieve), std::cref(windows), std::cref(checked),
                             std::ref(next), std::ref(tallies));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    Tallies total = checked.NoTallies();
    for (const Tallies& tallies : perThread) {
        total.sieve.Merge(tallies.sieve);
        total.bound.Merge(tallies.bound);
        for (std::size_t f = 0; f < total.forms.size(); ++f) {
            total.forms[f].Merge(tallies.forms[f]);
        }
        for (std::size_t f = 0; f < total.chunkForms.size(); ++f) {
            total.chunkForms[f].Merge(tallies.chunkForms[f]);
        }
    }
    return total;
}

void PrintDisagreements(const char* name, const Tally& tally, const char* answerName) {
    std::printf("%s: %llu disagreements", name,
                static_cast<unsigned long long>(tally.disagreements));
    for (const Example& example : tally.examples) {
        std::printf("\n  n = %d: expected %s %d, got %d", example.n, answerName, example.expected,
                    example.answer);
    }
}

// Prints the tally of one checked item; true when it agrees everywhere and accepts as many
// numbers as the sieve.
bool PrintTally(const std::string& name, const Tally& tally, std::uint64_t sieveAccepted) {
    PrintDisagreements(name.c_str(), tally, "first divisor");
    std::printf(", %llu accepted\n", static_cast<unsigned long long>(tally.accepted));
    return tally.disagreements == 0 && tally.accepted == sieveAccepted;
}

// Prints the report; true when everything agrees (and, for the whole range, the sieve finds the
// known count).
bool Report(const Tallies& total, const Checked& checked, bool wholeRange) {
    bool passed = total.bound.disagreements == 0;
    std::printf("sieve: %llu accepted", static_cast<unsigned long long>(total.sieve.accepted));
    if (wholeRange) {
        std::printf(" (expected %llu)", static_cast<unsigned long long>(AcceptedInWholeRange));
        passed = passed && total.sieve.accepted == AcceptedInWholeRange;
    }
    std::printf("\n");
    PrintDisagreements("TrialBound", total.bound, "bound");
    std::printf("\n");
    for (std::size_t f = 0; f < checked.forms.size(); ++f) {
        passed = PrintTally(checked.forms[f].name, total.forms[f], total.sieve.accepted) && passed;
    }
    for (std::size_t f = 0; f < checked.chunkForms.size(); ++f) {
        passed =
            PrintTally(checked.chunkForms[f].name, total.chunkForms[f], total.sieve.accepted) &&
            passed;
    }
    std::printf("%s\n", passed ? "PASSED" : "FAILED");
    return passed;
}

// The accepted numbers of first..last in increasing order, from the sieve a window at a time.
class AcceptedNumbers {
public:
    AcceptedNumbers(const sieve::SmallestFactorSieve& sieve, std::int64_t first, std::int64_t last)
        : sieve_(sieve), next_(first), last_(last) {}

    // The next accepted number, or -1 after the last.
    std::int64_t Next() {
        while (at_ == factors_.size()) {
            if (next_ > last_) {
                return -1;
            }
            windowFirst_ = next_;
            factors_.resize(static_cast<std::size_t>(std::min(WindowSize, last_ - next_ + 1)));
            sieve_.Fill(windowFirst_, factors_);
            next_ += static_cast<std::int64_t>(factors_.size());
            at_ = 0;
        }
        while (at_ < factors_.size() && factors_[at_] != 0) {
            ++at_;
        }
        return at_ < factors_.size() ? windowFirst_ + static_cast<std::int64_t>(at_++) : Next();
    }

private:
    const sieve::SmallestFactorSieve& sieve_;
    std::int64_t next_;
    std::int64_t last_;
    std::int64_t windowFirst_ = 0;
    std::vector<std::uint16_t> factors_;
    std::size_t at_ = 0;
};

// One of the scan's ranges and the threads it runs on; threads 0 is every usable processor.
struct ScanCase {
    std::int64_t first;
    std::int64_t last;
    int threads;
};

// The numbers of a line "K: n" without its CR LF; false when it has another form.
bool ParseLine(std::string_view line, std::int64_t& counter, std::int64_t& value) {
    const std::size_t separator = line.find(": ");
    if (separator == std::string_view::npos) {
        return false;
    }
    const char* end = line.data() + line.size();
    const auto [counterEnd, counterError] =
        std::from_chars(line.data(), line.data() + separator, counter);
    const auto [valueEnd, valueError] = std::from_chars(line.data() + separator + 2, end, value);
    return counterError == std::errc{} && counterEnd == line.data() + separator &&
           valueError == std::errc{} && valueEnd == end;
}

// Every line of the scan's list against the sieve: the K-th line must be "K: n" for the K-th
// accepted n. A disagreement gives the line's number and the expected value (-1 past the end)
// against the value found (-1 for a line of another form or a missing line).
void CheckScan(const sieve::SmallestFactorSieve& sieve, const ScanCase& scan, Tally& tally) {
    const auto first = static_cast<std::int32_t>(scan.first);
    const auto last = static_cast<std::int32_t>(scan.last);
    rtl::TStringList list;
    if (scan.threads == 0) {
        prime::FindPrimes(first, last, list);
    } else {
        prime::FindPrimesOnThreads(first, last, list, scan.threads);
    }
    AcceptedNumbers expected(sieve, scan.first, scan.last);
    rtl::TStringList::TextCursor cursor(list);
    std::vector<char> buffer(std::size_t{1} << 20);
    std::int64_t lines = 0;
    for (std::size_t filled = cursor.Fill(buffer); filled != 0; filled = cursor.Fill(buffer)) {
        std::string_view text(buffer.data(), filled);
        for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
             end = text.find("\r\n")) {
            std::int64_t counter = 0;
            std::int64_t value = -1;
            const bool parsed = ParseLine(text.substr(0, end), counter, value);
            const std::int64_t wanted = expected.Next();
            ++lines;
            if (!parsed || counter != lines || value != wanted) {
                tally.Disagree(static_cast<std::int32_t>(lines), static_cast<std::int32_t>(wanted),
                               parsed ? static_cast<std::int32_t>(value) : -1);
            }
            tally.accepted += parsed ? 1U : 0U;
            text.remove_prefix(end + 2);
        }
    }
    for (std::int64_t missing = expected.Next(); missing != -1; missing = expected.Next()) {
        tally.Disagree(static_cast<std::int32_t>(++lines), static_cast<std::int32_t>(missing), -1);
    }
}

// Short ranges, ranges across the edges of the items of each thread count (starting off a
// chunk's multiple) and ranges up to 2147483647, on 1, 2, 3 and more threads than items.
std::vector<ScanCase> BoundedScans() {
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    std::vector<ScanCase> scans;
    for (const int threads : {1, 2, 3, 100000}) {
        for (const auto& [first, last] : std::array<std::pair<std::int64_t, std::int64_t>, 6>{{
                 {0, 0},
                 {1, 100},
                 {0, (std::int64_t{1} << 22) - 1},
                 {77, 77 + 300 * std::int64_t{prime::ChunkSize}},
                 {Largest - 100 * std::int64_t{prime::ChunkSize} + 1, Largest},
                 {Largest - 5000, Largest},
             }}) {
            scans.push_back({first, last, threads});
        }
    }
    return scans;
}

// Checks each scan in turn (each runs on its own threads); one tally for all.
Tally CheckScans(const sieve::SmallestFactorSieve& sieve, const std::vector<ScanCase>& scans) {
    Tally total;
    for (const ScanCase& scan : scans) {
        const int threads = scan.threads == 0 ? rtl::UsableProcessorCount() : scan.threads;
        std::printf(
            "FindPrimes %lld..%lld on %d threads (items of %lld chunks)\n",
            static_cast<long long>(scan.first), static_cast<long long>(scan.last), threads,
            static_cast<long long>(prime::PlanItems(static_cast<std::int32_t>(scan.first),
                                                    static_cast<std::int32_t>(scan.last), threads)
                                       .chunksPerItem));
        std::fflush(stdout);
        Tally tally;
        CheckScan(sieve, scan, tally);
        total.Merge(tally);
    }
    return total;
}

// Prints the scan's line of the report; true when it agrees everywhere and, for the whole
// range, accepts the known count.
bool ReportScans(const Tally& scans, const Tally& sieveTally, bool wholeRange) {
    PrintDisagreements("FindPrimes lines", scans, "value");
    std::printf(", %llu accepted\n", static_cast<unsigned long long>(scans.accepted));
    return scans.disagreements == 0 && (!wholeRange || (scans.accepted == AcceptedInWholeRange &&
                                                        scans.accepted == sieveTally.accepted));
}

} // namespace

int main(int argc, char** argv) {
    const bool bounded = argc == 2 && std::string_view(argv[1]) == "--bounded";
    if (argc > 2 || (argc == 2 && !bounded)) {
        std::fprintf(stderr, "usage: verify_isprime [--bounded]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const sieve::SmallestFactorSieve sieve;
    const std::vector<Window> windows = bounded ? BoundedWindows(sieve) : WholeRangeWindows();
    const Checked checked{FormsToCheck(), ChunkFormsToCheck()};
    const Tallies total = CheckOnAllCores(sieve, windows, checked);
    const std::vector<ScanCase> scans =
        bounded ? BoundedScans() : std::vector<ScanCase>{{0, WholeRange - 1, 0}};
    const Tally scanTally = CheckScans(sieve, scans);
    const bool scansPassed = ReportScans(scanTally, total.sieve, !bounded);
    const bool passed = Report(total, checked, !bounded) && scansPassed;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("time: %.1f s\n", elapsed.count());
    return passed ? 0 : 1;
}
