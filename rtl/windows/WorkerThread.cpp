// Worker threads from _beginthreadex. The stack size is a reservation: a 32-bit process has little
// address space.
#include "rtl/WorkerThread.h"
#include "windows/WindowsApi.h"

#include <cerrno>
#include <cstdint>
#include <process.h>
#include <system_error>
#include <utility>

namespace rtl {

struct WorkerThread::Thread {
    explicit Thread(std::function<void()> work) : body(std::move(work)) {}

    static unsigned __stdcall Run(void* self) {
        static_cast<Thread*>(self)->body();
        return 0;
    }

    std::function<void()> body;
    HANDLE handle = nullptr;
};

WorkerThread::WorkerThread(std::function<void()> body)
    : thread_(std::make_unique<Thread>(std::move(body))) {
    // The C run-time's own start, so that the body may use all of it.
    const std::uintptr_t handle =
        ::_beginthreadex(nullptr, static_cast<unsigned>(StackSize), &Thread::Run, thread_.get(),
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        throw std::system_error(errno, std::generic_category(), "cannot start a worker thread");
    }
    thread_->handle = reinterpret_cast<HANDLE>(handle);
}

WorkerThread::~WorkerThread() {
    ::WaitForSingleObject(thread_->handle, INFINITE);
    ::CloseHandle(thread_->handle);
}

} // namespace rtl
