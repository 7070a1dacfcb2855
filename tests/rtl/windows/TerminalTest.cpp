// Standard error as a console: a pipe, a device or no handle is none.
#include "rtl/Terminal.h"
#include "windows/WindowsApi.h"

#include <gtest/gtest.h>

namespace {

// Points standard error at handle for one test.
class RedirectedError {
public:
    explicit RedirectedError(HANDLE handle) : saved_(::GetStdHandle(STD_ERROR_HANDLE)) {
        ::SetStdHandle(STD_ERROR_HANDLE, handle);
    }
    RedirectedError(const RedirectedError&) = delete;
    RedirectedError& operator=(const RedirectedError&) = delete;
    ~RedirectedError() { ::SetStdHandle(STD_ERROR_HANDLE, saved_); }

private:
    HANDLE saved_;
};

// A pipe, the null device and no handle at all are no console, so nothing is drawn there.
TEST(StandardErrorIsTerminal, NotForAPipeADeviceOrNoHandle) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_NE(::CreatePipe(&reader, &writer, nullptr, 0), 0);
    HANDLE device = ::CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    for (HANDLE handle : {writer, device, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        const RedirectedError redirected(handle);
        EXPECT_FALSE(rtl::StandardErrorIsTerminal());
        EXPECT_EQ(rtl::StandardErrorColumns(), 0U);
    }
    for (HANDLE handle : {reader, writer, device}) {
        ::CloseHandle(handle);
    }
}

} // namespace
