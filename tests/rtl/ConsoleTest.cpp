// The console's lines: held, written, and a failed write or flush raised once with its code.
#include "rtl/Console.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stream of a given kind that records every write, or fails each with failWith.
class RecordedOutput final : public rtl::OutputStream {
public:
    explicit RecordedOutput(rtl::StreamKind kind) : kind_(kind) {}

    [[nodiscard]] rtl::StreamKind Kind() noexcept override { return kind_; }
    [[nodiscard]] std::int32_t Write(std::span<const char> bytes) noexcept override {
        // A failed write is not recorded, so an empty list proves that no call came only while
        // failWith is 0.
        if (failWith == 0) {
            writes.emplace_back(bytes.data(), bytes.size());
        }
        return failWith;
    }

    std::vector<std::string> writes;
    std::int32_t failWith = 0;

private:
    rtl::StreamKind kind_;
};

// A code that no system's table names, so that its message is its number everywhere.
constexpr std::int32_t UnnamedCode = 1000;

// Longer than the 128 bytes that the tests below see in one write, so a single line has to be
// split.
const std::string Long(150, 'L');

TEST(ConsoleChannel, OnACharacterDeviceWritesEveryLineAtOnce) {
    RecordedOutput output(rtl::StreamKind::CharacterDevice);
    rtl::ConsoleChannel channel(output);
    channel.WriteLine("first", 0);
    channel.WriteLine(Long, 0);
    // The long line has 152 bytes with its line end, so it leaves as 128 and then 24; the short
    // tail does not wait for another line.
    EXPECT_EQ(output.writes, (std::vector<std::string>{"first\r\n", Long.substr(0, 128),
                                                       Long.substr(128) + "\r\n"}));
}

TEST(ConsoleChannel, OnAFileWritesOnlyFullBuffersUntilFlushed) {
    RecordedOutput output(rtl::StreamKind::Other);
    rtl::ConsoleChannel channel(output);
    channel.WriteLine("first", 0);
    EXPECT_TRUE(output.writes.empty());
    channel.WriteLine(Long, 0);
    const std::string all = "first\r\n" + Long + "\r\n";
    // The 7 bytes of the first line and 121 of the second make 128; the other 31 of the 159 stay
    // held until the flush.
    EXPECT_EQ(output.writes, std::vector<std::string>{all.substr(0, 128)});
    channel.Flush();
    EXPECT_EQ(output.writes, (std::vector<std::string>{all.substr(0, 128), all.substr(128)}));
}

TEST(ConsoleChannel, AFailedWriteRaisesInOutErrorWithItsCodeOnce) {
    RecordedOutput output(rtl::StreamKind::CharacterDevice);
    output.failWith = UnnamedCode;
    rtl::ConsoleChannel channel(output);
    try {
        channel.WriteLine("x", 1234);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EInOutError& error) {
        EXPECT_EQ(error.Code(), UnnamedCode);
        EXPECT_EQ(error.Message(), "I/O error 1000");
        // The second argument of WriteLine comes back as the error's location.
        EXPECT_EQ(error.Location(), 1234U);
    }
    // failWith is still set, so text still held would fail again here and CheckOutput would raise;
    // its silence shows that neither text nor code was left behind.
    channel.Flush();
    EXPECT_NO_THROW(channel.CheckOutput(0));
}

TEST(ConsoleChannel, AFailedFlushDropsTheHeldTextAndTheTestReportsIt) {
    RecordedOutput output(rtl::StreamKind::Other);
    rtl::ConsoleChannel channel(output);
    channel.WriteLine("held back", 0);
    output.failWith = UnnamedCode;
    // The flush itself must not raise, as an exception here would end the test; the code waits for
    // CheckOutput.
    channel.Flush();
    EXPECT_THROW(channel.CheckOutput(0), rtl::EInOutError);
    output.failWith = 0;
    // Writes work again, so text kept for a retry would now be recorded.
    channel.Flush();
    EXPECT_TRUE(output.writes.empty());
}

TEST(ConsoleChannel, AStreamOfUnknownKindFailsTheFirstLineAndWritesNothing) {
    // failWith stays 0, so the error can come only from the kind, not from a write.
    RecordedOutput output(rtl::StreamKind::Unknown);
    rtl::ConsoleChannel channel(output);
    try {
        channel.WriteLine("x", 0);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EInOutError& error) {
        EXPECT_EQ(error.Code(), rtl::UnknownStreamKindCode);
        EXPECT_EQ(error.Message(), "I/O error 105");
    }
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
    // 105 lies between named codes and still gets only its number: a name belongs to one code, not
    // to a range.
    EXPECT_EQ(rtl::InOutErrorMessage(105), "I/O error 105");
    EXPECT_EQ(rtl::InOutErrorMessage(32), "I/O error 32");
    EXPECT_EQ(rtl::InOutErrorMessage(-1), "I/O error -1");
}

} // namespace
