// What every fuzz target is: the libFuzzer entry point, fed one input at a time by libFuzzer or
// by the corpus replay, and the check through which a target fails an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// The input as single-byte text.
[[nodiscard]] inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Fails the input when a check does not hold: names the check and aborts, which libFuzzer
// turns into a crash report with the input saved, and which fails the replay.
inline void Require(bool holds, const char* check) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", check);
        std::abort();
    }
}

} // namespace fuzz
