// Standard output and error on their descriptors, and the system codes the error table names.
#include "rtl/StandardStreams.h"
#include "posix/SystemCalls.h"
#include "rtl/Console.h"
#include "support/Files.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Points standard output at the null device, or at a fresh regular file when device is null,
// for one test.
class RedirectedOutput {
public:
    // The original descriptor is duplicated before dup2 replaces it, as the destructor needs it to
    // undo the redirection.
    explicit RedirectedOutput(const char* device) : saved_(::dup(STDOUT_FILENO)) {
        std::FILE* file = device != nullptr ? std::fopen(device, "w") : std::tmpfile();
        ::dup2(::fileno(file), STDOUT_FILENO);
        // This closes only the stream's own descriptor; standard output still refers to the same
        // open file and keeps it alive.
        std::fclose(file);
    }
    RedirectedOutput(const RedirectedOutput&) = delete;
    RedirectedOutput& operator=(const RedirectedOutput&) = delete;
    ~RedirectedOutput() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

    // What has been written to the file so far.
    [[nodiscard]] static std::string Written() {
        // The file starts empty and each write moves the offset, so the offset is the number of
        // bytes written. pread then reads from the start without moving it.
        std::string text(static_cast<std::size_t>(::lseek(STDOUT_FILENO, 0, SEEK_CUR)), '\0');
        EXPECT_EQ(::pread(STDOUT_FILENO, text.data(), text.size(), 0),
                  static_cast<ssize_t>(text.size()));
        return text;
    }

private:
    int saved_;
};

TEST(StandardOutputKind, TellsACharacterDeviceFromAFile) {
    {
        const RedirectedOutput output("/dev/null");
        EXPECT_EQ(rtl::StandardOutputKind(), rtl::StreamKind::CharacterDevice);
    }
    const RedirectedOutput output(nullptr);
    EXPECT_EQ(rtl::StandardOutputKind(), rtl::StreamKind::Other);
}

TEST(WriteStandardOutput, WritesAllBytesOrGivesTheErrno) {
    const RedirectedOutput output(nullptr);
    EXPECT_EQ(rtl::WriteStandardOutput(std::string_view("lines\r\n")), 0);
    EXPECT_EQ(RedirectedOutput::Written(), "lines\r\n");
    // Installed only now, so the write above went through the real call.
    const ScopedReplacement fake(rtl::posix::Calls(), {.write = [](int, const void*, size_t) {
                                     errno = EIO;
                                     return ssize_t{-1};
                                 }});
    EXPECT_EQ(rtl::WriteStandardOutput(std::string_view("x")), EIO);
}

// The table's numbers are Windows codes; an errno shares a number with them by chance.
TEST(SystemInOutErrorMessage, NamesOnlyTheErrnoThatMeansWhatTheTableSays) {
    EXPECT_EQ(rtl::SystemInOutErrorMessage(ENOENT), "File not found");
    // ENOENT is 2 and means a missing file in both numberings. EIO is 5, which Windows uses for
    // denied access, so it must fall back to "I/O error 5".
    for (const int code : {ESRCH, EINTR, EIO, ENOSPC, EPIPE, 100, 101, 105, 106}) {
        EXPECT_EQ(rtl::SystemInOutErrorMessage(code), "I/O error " + std::to_string(code));
    }
}

} // namespace
