// The yardstick for whole runs: the same result lines as primerange, "K: n" and a line break for
// the K-th accepted n, found by the plain division loop and written to a file.
// Usage: plain_scan FIRST LAST FILE (FIRST >= 0). Exit status 0 when the file is complete.

#include "reference/PlainTrialDivision.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plain_scan FIRST LAST FILE\n");
        return 2;
    }
    const std::int64_t first = std::strtoll(argv[1], nullptr, 10);
    const std::int64_t last = std::strtoll(argv[2], nullptr, 10);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr || first < 0 || last > INT32_MAX) {
        std::fprintf(stderr, "plain_scan: cannot scan %s..%s into %s\n", argv[1], argv[2], argv[3]);
        return 1;
    }
    long long counter = 0;
    bool written = true;
    for (std::int64_t n = first; n <= last; ++n) {
        if (prime::FirstDivisorPlain(static_cast<std::int32_t>(n)) == 0) {
            written = written && std::fprintf(file, "%lld: %lld\r\n", ++counter,
                                              static_cast<long long>(n)) > 0;
        }
    }
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    return written ? 0 : 1;
}
