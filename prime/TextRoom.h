// Room for the lines' text that the scan hands on while it runs.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace prime {

struct FreeTextRoom {
    void operator()(char* bytes) const noexcept { std::free(bytes); }
};

using TextRoom = std::unique_ptr<char[], FreeTextRoom>;

// size bytes, or none where memory is short. Taken from malloc rather than new, which would
// ask the process's handler of exhausted memory: too little memory for a text only means the
// file is written whole after the scan, not a failure of the run.
[[nodiscard]] inline TextRoom TakeTextRoom(std::size_t size) noexcept {
    return TextRoom(static_cast<char*>(std::malloc(size)));
}

} // namespace prime
