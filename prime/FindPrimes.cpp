#include "prime/FindPrimes.h"

#include "prime/IsPrime.h"
#include "prime/ResultLine.h"

namespace prime {

void FindPrimes(std::int32_t first, std::int32_t last,
                std::unique_ptr<rtl::TStringList>& resultList) {
    resultList = std::make_unique<rtl::TStringList>();
    if (last < first) {
        return;
    }
    std::int32_t counter = 0;
    // The end test comes after the number is handled, so that last = 2147483647 stops there
    // instead of stepping past the largest value.
    for (std::int32_t n = first;; ++n) {
        if (IsPrime(n)) {
            ++counter;
            AddResultLine(*resultList, counter, n);
        }
        if (n == last) {
            return;
        }
    }
}

} // namespace prime
