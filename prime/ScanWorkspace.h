// Where a shared scan's memory lies: the workers' buffers, the verdicts' slots and what is kept
// of each slot, in one block.
#pragma once

#include "prime/ChunkBuffers.h"
#include "prime/TextRing.h"
#include "rtl/MappedMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace prime {

// One block taken from the system and given back whole, so that nothing of it stays behind for a
// scan on the calling thread alone to miss.
class ScanWorkspace {
public:
    ScanWorkspace(std::size_t buffers, std::size_t slots, std::size_t slotWords)
        : buffers_(buffers), slots_(slots), slotWords_(slotWords),
          memory_(BufferBytes() + slots * (slotWords * sizeof(std::uint64_t) + sizeof(ItemText) +
                                           2 * sizeof(std::int64_t))) {
        if (memory_) {
            // The block is zeroed, which is what each slot starts from but the items: none yet.
            std::uninitialized_default_construct_n(Buffers(), buffers_);
            std::uninitialized_default_construct_n(Texts(), slots_);
            std::fill_n(ReadyItems(), slots_, -1);
            std::fill_n(RenderedItems(), slots_, -1);
        }
    }
    ScanWorkspace(const ScanWorkspace&) = delete;
    ScanWorkspace& operator=(const ScanWorkspace&) = delete;
    ~ScanWorkspace() {
        if (memory_) {
            std::destroy_n(Buffers(), buffers_);
        }
    }

    [[nodiscard]] bool IsReady() const noexcept { return static_cast<bool>(memory_); }

    [[nodiscard]] ChunkBuffers* Buffers() const noexcept {
        return std::launder(reinterpret_cast<ChunkBuffers*>(memory_.Data()));
    }
    [[nodiscard]] std::uint64_t* Words() const noexcept {
        return reinterpret_cast<std::uint64_t*>(memory_.Data() + BufferBytes());
    }
    [[nodiscard]] ItemText* Texts() const noexcept {
        return reinterpret_cast<ItemText*>(Words() + slots_ * slotWords_);
    }
    [[nodiscard]] std::int64_t* ReadyItems() const noexcept {
        return reinterpret_cast<std::int64_t*>(Texts() + slots_);
    }
    [[nodiscard]] std::int64_t* RenderedItems() const noexcept { return ReadyItems() + slots_; }

private:
    [[nodiscard]] std::size_t BufferBytes() const noexcept {
        return buffers_ * sizeof(ChunkBuffers);
    }

    std::size_t buffers_;
    std::size_t slots_;
    std::size_t slotWords_;
    rtl::MappedMemory memory_;
};
static_assert(sizeof(ChunkBuffers) % alignof(std::uint64_t) == 0 &&
              sizeof(ItemText) % alignof(std::int64_t) == 0);

} // namespace prime
