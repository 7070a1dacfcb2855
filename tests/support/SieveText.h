// The result lines the sieve gives for a range, as the file holds them.
#pragma once

#include "reference/SmallestFactorSieve.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "K: n" with CR LF for the K-th number of first..last that the sieve finds no factor of.
inline std::string SieveText(std::int32_t first, std::int32_t last) {
    const std::vector<std::int32_t> factors =
        sieve::SmallestFactors(first, std::int64_t{last} - first + 1);
    std::string text;
    std::int32_t counter = 0;
    for (std::int32_t i = 0; i <= last - first; ++i) {
        if (factors[static_cast<std::size_t>(i)] == 0) {
            text += std::to_string(++counter) + ": " + std::to_string(first + i) + "\r\n";
        }
    }
    return text;
}
