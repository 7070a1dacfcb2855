// Whole pages mapped from the system, unmapped on release.
#include "rtl/MappedMemory.h"

#include <sys/mman.h>

namespace rtl {

MappedMemory::MappedMemory(std::size_t size) noexcept {
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes != MAP_FAILED) {
        bytes_ = static_cast<std::byte*>(bytes);
        size_ = size;
    }
}

MappedMemory::~MappedMemory() {
    if (bytes_ != nullptr) {
        ::munmap(bytes_, size_);
    }
}

} // namespace rtl
