// A worker thread on a stack mapped here rather than by the thread library, which keeps the
// stacks of ended threads for reuse: here the address space is given back at the join.
#include "rtl/WorkerThread.h"

#include <cerrno>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace rtl {

namespace {

[[noreturn]] void RaiseStartFailure(int code) {
    throw std::system_error(code, std::generic_category(), "cannot start a worker thread");
}

// The stack and the page below it that stops an overflow from running into other memory.
class StackMapping {
public:
    StackMapping() : size_(WorkerThread::StackSize + GuardSize()) {
        base_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base_ == MAP_FAILED) {
            RaiseStartFailure(errno);
        }
        if (::mprotect(base_, GuardSize(), PROT_NONE) != 0) {
            const int failure = errno;
            ::munmap(base_, size_);
            RaiseStartFailure(failure);
        }
    }
    StackMapping(const StackMapping&) = delete;
    StackMapping& operator=(const StackMapping&) = delete;
    ~StackMapping() { ::munmap(base_, size_); }

    [[nodiscard]] void* Stack() const noexcept { return static_cast<char*>(base_) + GuardSize(); }

private:
    [[nodiscard]] static std::size_t GuardSize() noexcept {
        return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }

    std::size_t size_;
    void* base_ = nullptr;
};

} // namespace

struct WorkerThread::Thread {
    explicit Thread(std::function<void()> work) : body(std::move(work)) {}

    static void* Run(void* self) {
        static_cast<Thread*>(self)->body();
        return nullptr;
    }

    std::function<void()> body;
    StackMapping stack;
    pthread_t handle{};
};

WorkerThread::WorkerThread(std::function<void()> body)
    : thread_(std::make_unique<Thread>(std::move(body))) {
    pthread_attr_t attributes;
    if (const int failure = ::pthread_attr_init(&attributes); failure != 0) {
        RaiseStartFailure(failure);
    }
    int failure = ::pthread_attr_setstack(&attributes, thread_->stack.Stack(), StackSize);
    if (failure == 0) {
        failure = ::pthread_create(&thread_->handle, &attributes, &Thread::Run, thread_.get());
    }
    ::pthread_attr_destroy(&attributes);
    if (failure != 0) {
        RaiseStartFailure(failure);
    }
}

WorkerThread::~WorkerThread() {
    ::pthread_join(thread_->handle, nullptr);
}

} // namespace rtl
