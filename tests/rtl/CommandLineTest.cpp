// Splitting a command line into arguments, as the system's start-up code splits it.
#include "rtl/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The arguments after the program's name, as the splitter yields them index by index.
std::vector<std::string> Arguments(std::string_view commandLine,
                                   rtl::LeadByteTest isLeadByte = rtl::NoLeadBytes) {
    std::vector<std::string> arguments;
    // An empty string is the only sign of the end, so the loop relies on the splitter passing over
    // empty quoted arguments: "" 10 20 yields 10 at index 1.
    for (int index = 1;; ++index) {
        std::string argument = rtl::CommandLineArgument(commandLine, index, isLeadByte);
        if (argument.empty()) {
            return arguments;
        }
        arguments.push_back(std::move(argument));
    }
}

struct Split {
    std::string commandLine;
    std::vector<std::string> arguments;
};

std::ostream& operator<<(std::ostream& out, const Split& s) {
    return out << s.commandLine;
}

class CommandLineSplitting : public testing::TestWithParam<Split> {};

TEST_P(CommandLineSplitting, YieldsTheArguments) {
    EXPECT_EQ(Arguments(GetParam().commandLine), GetParam().arguments) << GetParam().commandLine;
}

// Quotes may open and close inside an argument and are dropped: 1"00"0 gives 1000. A backslash
// does not escape a quote, so "x\"y closes after the backslash and gives x\y. The explicit length
// 15 keeps the zero byte and the text after it in the string, which shows that splitting stops at
// that byte.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineSplitting,
    testing::Values(Split{"primerange 1000 5000", {"1000", "5000"}},
                    Split{R"(primerange "1000" "5000")", {"1000", "5000"}},
                    Split{"primerange\t 1000\r\n5000  ", {"1000", "5000"}},
                    Split{R"(primerange "" 10 20)", {"10", "20"}},
                    Split{R"(primerange """" 10 "" "" 20)", {"10", "20"}},
                    Split{R"(primerange "10 20)", {"10 20"}},
                    Split{R"(primerange 1"00"0)", {"1000"}}, Split{R"(primerange " 42")", {" 42"}},
                    Split{R"(primerange a""b)", {"ab"}},
                    Split{R"(primerange "a b"c"d e" f)", {"a bcd e", "f"}},
                    Split{R"(primerange C:\dir\ "x\"y)", {R"(C:\dir\)", R"(x\y)"}},
                    Split{R"("C:\Program Files\primerange.exe" 1 2 3)", {"1", "2", "3"}},
                    Split{std::string("primerange 1\0 2", 15), {"1"}},
                    Split{"primerange \x80\xff", {"\x80\xff"}}, Split{"", {}}, Split{"   ", {}}));

TEST(CommandLineArgument, IndexZeroIsTheProgramsNameAndPastTheEndIsEmpty) {
    EXPECT_EQ(rtl::CommandLineArgument(R"("my tool" 1)", 0), "my tool");
    EXPECT_EQ(rtl::CommandLineArgument("tool 1", 2), "");
    EXPECT_EQ(rtl::CommandLineArgument("tool 1", 50), "");
}

// A made-up double-byte code page in which 0x81 leads a two-byte character.
bool LeadBy81(unsigned char byte) {
    return byte == 0x81;
}

TEST(CommandLineArgument, TakesADoubleByteCharacterWhole) {
    // The trail bytes are a blank and a double quote, neither of which may end or quote.
    EXPECT_EQ(Arguments("tool a\x81 b \x81\"c", LeadBy81),
              (std::vector<std::string>{"a\x81 b", "\x81\"c"}));
    // Inside quotes the trail byte does not close the argument either: only the quote after y
    // does, so z stands apart.
    EXPECT_EQ(Arguments("tool \"x\x81\"y\" z", LeadBy81),
              (std::vector<std::string>{"x\x81\"y", "z"}));
    // A lead byte at the very end stands alone.
    EXPECT_EQ(Arguments("tool a\x81", LeadBy81), (std::vector<std::string>{"a\x81"}));
}

} // namespace
