// Whole pages from VirtualAlloc, given back with VirtualFree.
#include "rtl/MappedMemory.h"
#include "windows/WindowsApi.h"

namespace rtl {

MappedMemory::MappedMemory(std::size_t size) noexcept {
    void* bytes = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (bytes != nullptr) {
        bytes_ = static_cast<std::byte*>(bytes);
        size_ = size;
    }
}

MappedMemory::~MappedMemory() {
    if (bytes_ != nullptr) {
        ::VirtualFree(bytes_, 0, MEM_RELEASE);
    }
}

} // namespace rtl
