// Memory taken from the system in whole pages and given back to it on release, so that none of
// it stays with the process's allocator afterwards. Implemented once per system.
#pragma once

#include <cstddef>
#include <utility>

namespace rtl {

// A zeroed block of whole pages, or none where the system has none to give.
class MappedMemory {
public:
    MappedMemory() noexcept = default;
    // size bytes (size > 0), aligned to a page; empty where they cannot be had. Never raises.
    explicit MappedMemory(std::size_t size) noexcept;
    MappedMemory(MappedMemory&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedMemory& operator=(MappedMemory&& other) noexcept {
        MappedMemory gone(std::move(*this));
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;
    ~MappedMemory();

    [[nodiscard]] std::byte* Data() const noexcept { return bytes_; }
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }
    [[nodiscard]] explicit operator bool() const noexcept { return bytes_ != nullptr; }

private:
    std::byte* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace rtl
