// A thread of work that needs little stack, so that many of them fit a small address space.
// Implemented once per system.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace rtl {

// Runs a function on a thread of its own, with a stack of StackSize bytes, and joins it when
// destroyed: destruction waits for the function to return. The stack is the system's again once
// the thread is joined.
class WorkerThread {
public:
    // Enough for the scan's kernels and its bookkeeping, with room for a sanitizer's frames.
    static constexpr std::size_t StackSize = std::size_t{256} << 10;

    // Starts body, which must not raise. Raises std::system_error when the system cannot start
    // a thread (no memory for its stack, too many threads), std::bad_alloc when memory runs out.
    explicit WorkerThread(std::function<void()> body);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread();

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

} // namespace rtl
