/*
 * Runs rtl::ConsoleChannel on the process's standard output, with the write call replaced by a
 * recorder. RedirectedOutput points that descriptor at a device or a regular file, so the channel
 * meets a real one of either kind, and puts the old one back at the end. The recorder is a plain
 * function, so its log and the error it fakes are static and reset by each constructor. The errno
 * faked there comes back as the code of EInOutError, worded by the system's meaning and not by the
 * table's equal number.
 */
#include "rtl/Console.h"
#include "posix/SystemCalls.h"
#include "rtl/Exceptions.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Points standard output at another file for one test, and records every write to it.
class RedirectedOutput {
public:
    // A character device, or a fresh regular file when device is null.
    explicit RedirectedOutput(const char* device)
        : saved_(::dup(STDOUT_FILENO)),
          fake_(rtl::posix::Calls(), {.write = &RedirectedOutput::Record, .fsync = ::fsync}) {
        // Only the kind of file matters here, since the recorded bytes never reach it.
        const int fd = device != nullptr ? ::open(device, O_WRONLY) : AnonymousFile();
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        // Both values are static and would otherwise carry over from an earlier test.
        writes.clear();
        failWith = 0;
    }
    // A copy would restore and close the same saved descriptor a second time.
    RedirectedOutput(const RedirectedOutput&) = delete;
    RedirectedOutput& operator=(const RedirectedOutput&) = delete;
    ~RedirectedOutput() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

    static inline std::vector<std::string> writes;
    // The errno to fail with, or 0 to let writes succeed.
    static inline int failWith = 0;

private:
    static int AnonymousFile() {
        std::FILE* file = std::tmpfile();
        // The duplicate keeps the file open when fclose closes the stream's own descriptor.
        const int fd = ::dup(::fileno(file));
        std::fclose(file);
        return fd;
    }

    static ssize_t Record(int fd, const void* bytes, size_t count) {
        // The replaced call serves the whole process, so writes to other descriptors go to the
        // real one.
        if (fd != STDOUT_FILENO) {
            return ::write(fd, bytes, count);
        }
        if (failWith != 0) {
            // Fails as write does, with -1 and the reason in errno.
            errno = failWith;
            return -1;
        }
        writes.emplace_back(static_cast<const char*>(bytes), count);
        // Claims the full count, so the caller sees no short write to continue.
        return static_cast<ssize_t>(count);
    }

    int saved_;
    // Destroyed after the destructor's body, so the replacement lasts until standard output is
    // back.
    ScopedReplacement<rtl::posix::SystemCalls> fake_;
};

const std::string Long(150, 'L');

TEST(ConsoleChannel, OnACharacterDeviceWritesEveryLineAtOnce) {
    const RedirectedOutput output("/dev/null");
    // A channel without a stream uses standard output, so the redirection has to be made before
    // it.
    rtl::ConsoleChannel channel;
    channel.WriteLine("first", 0);
    channel.WriteLine(Long, 0);
    EXPECT_EQ(output.writes, (std::vector<std::string>{"first\r\n", Long.substr(0, 128),
                                                       Long.substr(128) + "\r\n"}));
}

TEST(ConsoleChannel, OnAFileWritesOnlyFullBuffersUntilFlushed) {
    const RedirectedOutput output(nullptr);
    rtl::ConsoleChannel channel;
    channel.WriteLine("first", 0);
    EXPECT_TRUE(output.writes.empty());
    channel.WriteLine(Long, 0);
    const std::string all = "first\r\n" + Long + "\r\n";
    // Of 159 bytes, 128 went out and 31 wait for the flush.
    EXPECT_EQ(output.writes, std::vector<std::string>{all.substr(0, 128)});
    channel.Flush();
    EXPECT_EQ(output.writes, (std::vector<std::string>{all.substr(0, 128), all.substr(128)}));
}

TEST(ConsoleChannel, AFailedWriteRaisesInOutErrorWithItsCodeOnce) {
    const RedirectedOutput output("/dev/null");
    // Set after the redirection is made, because its constructor resets this to 0.
    RedirectedOutput::failWith = ENOSPC;
    rtl::ConsoleChannel channel;
    try {
        channel.WriteLine("x", 1234);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EInOutError& error) {
        EXPECT_EQ(error.Code(), ENOSPC);
        EXPECT_EQ(error.Message(), "I/O error " + std::to_string(ENOSPC));
        EXPECT_EQ(error.Location(), 1234U);
    }
    // Writes still fail, so any text left over from the first error would cause a second one here.
    channel.Flush();
    EXPECT_NO_THROW(channel.CheckOutput(0));
}

TEST(ConsoleChannel, AFailedFlushDropsTheHeldTextAndTheTestReportsIt) {
    const RedirectedOutput output(nullptr);
    rtl::ConsoleChannel channel;
    channel.WriteLine("held back", 0);
    RedirectedOutput::failWith = EPIPE;
    channel.Flush();
    EXPECT_THROW(channel.CheckOutput(0), rtl::EInOutError);
    // With writes working again, held text that had survived the failure would now be recorded.
    RedirectedOutput::failWith = 0;
    channel.Flush();
    EXPECT_TRUE(output.writes.empty());
}

TEST(InOutErrorMessage, NamesTheKnownCodesAndNumbersTheRest) {
    EXPECT_EQ(rtl::InOutErrorMessage(2), "File not found");
    EXPECT_EQ(rtl::InOutErrorMessage(3), "Invalid filename");
    EXPECT_EQ(rtl::InOutErrorMessage(4), "Too many open files");
    EXPECT_EQ(rtl::InOutErrorMessage(5), "File access denied");
    EXPECT_EQ(rtl::InOutErrorMessage(100), "Read beyond end of file");
    EXPECT_EQ(rtl::InOutErrorMessage(101), "Disk full");
    EXPECT_EQ(rtl::InOutErrorMessage(106), "Invalid numeric input");
    EXPECT_EQ(rtl::InOutErrorMessage(105), "I/O error 105");
    EXPECT_EQ(rtl::InOutErrorMessage(32), "I/O error 32");
    EXPECT_EQ(rtl::InOutErrorMessage(-1), "I/O error -1");
}

// The table's numbers are Windows codes; an errno shares a number with them by chance.
TEST(SystemInOutErrorMessage, NamesOnlyTheErrnoThatMeansWhatTheTableSays) {
    // ENOENT is 2, the number the table also gives to a missing file.
    EXPECT_EQ(rtl::SystemInOutErrorMessage(ENOENT), "File not found");
    // These include numbers the table does name: 100, 101 and 106 have texts in InOutErrorMessage
    // but must stay plain numbers here.
    for (const int code : {ESRCH, EINTR, EIO, ENOSPC, EPIPE, 100, 101, 105, 106}) {
        EXPECT_EQ(rtl::SystemInOutErrorMessage(code), "I/O error " + std::to_string(code));
    }
}

TEST(ConsoleChannel, AFailedWriteIsReportedInTheSystemsTerms) {
    const RedirectedOutput output("/dev/null");
    RedirectedOutput::failWith = EIO;
    rtl::ConsoleChannel channel;
    try {
        channel.WriteLine("x", 0);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EInOutError& error) {
        EXPECT_EQ(error.Code(), EIO);
        // InOutErrorMessage(5) would say "File access denied", which is not what EIO means.
        EXPECT_EQ(error.Message(), "I/O error 5");
    }
}

} // namespace
