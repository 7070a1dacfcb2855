// The two-line failure report: its form for each kind of error, and the message's full stop.
#include "run/FailureReport.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace {

// Checks the exact bytes of a failure report: a line with kind, module and offset, then a line
// with the message, both ended by CR LF. Format passes FormatReport a buffer of run::ReportLimit
// characters and builds its string from the returned length, not from a terminator, so a report
// that fills the buffer compares correctly too. The tests go from the message's last character and
// the offset's digits to the cuts made in long names and in the whole report.
std::string Format(std::string_view kind, std::string_view module, std::uint32_t offset,
                   std::string_view message) {
    std::array<char, run::ReportLimit> report{};
    const std::size_t length = run::FormatReport(report, kind, module, offset, message);
    return {report.data(), length};
}

struct Report {
    std::string_view message;
    std::string secondLine;
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << '"' << r.message << '"';
}

class ReportPeriod : public testing::TestWithParam<Report> {};

TEST_P(ReportPeriod, EndsTheMessageWithOneFullStop) {
    EXPECT_EQ(Format("EConvertError", "primerange", 0x4A3BCU, GetParam().message),
              "Exception EConvertError in module primerange at 0004A3BC.\r\n" +
                  GetParam().secondLine + "\r\n");
}

// Only the last character decides: an empty message gets no stop, "dots.." keeps both of its own,
// and ". " ends in a space and so gains one.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReportPeriod,
    testing::Values(Report{"'' is not a valid integer value", "'' is not a valid integer value."},
                    Report{"Invalid floating point operation", "Invalid floating point operation."},
                    Report{"ends with a stop.", "ends with a stop."}, Report{"", ""},
                    Report{"dots..", "dots.."}, Report{". ", ". ."}));

TEST(FormatReport, WritesTheOffsetAsEightUpperCaseHexDigits) {
    EXPECT_EQ(Format("E", "m", 0, "x"), "Exception E in module m at 00000000.\r\nx.\r\n");
    EXPECT_EQ(Format("E", "m", 0xFFFFFFFFU, "x"), "Exception E in module m at FFFFFFFF.\r\nx.\r\n");
}

TEST(FormatReport, KeepsExactlyTheFirst1024Characters) {
    const std::string argument(2000, '7');
    const std::string full = Format("EConvertError", "primerange", 0x10U,
                                    "'" + argument + "' is not a valid integer value");
    ASSERT_EQ(full.size(), run::ReportLimit);
    // The head is 60 characters, which leaves 964 sevens of the 1024. The cut falls inside the
    // argument, so the closing text, the stop and the last line end are all lost.
    const std::string head = "Exception EConvertError in module primerange at 00000010.\r\n'";
    EXPECT_EQ(full, head + argument.substr(0, run::ReportLimit - head.size()));
}

TEST(FormatReport, CutsLongKindAndModuleNames) {
    const std::string kind(300, 'K');
    const std::string module(300, 'M');
    // The kind is cut to 255 characters and the module to 260. The report then has 553, well below
    // the limit, so these cuts are separate from the cut of the whole.
    EXPECT_EQ(Format(kind, module, 1, ""), "Exception " + kind.substr(0, 255) + " in module " +
                                               module.substr(0, 260) + " at 00000001.\r\n\r\n");
}

TEST(FormatReport, AReportThatJustFitsIsKeptWhole) {
    const std::string head = "Exception E in module m at 00000000.\r\n";
    // The 3 characters kept free are the added stop and the final CR LF, so the report is exactly
    // ReportLimit long; one more would lose its line feed.
    const std::string message(run::ReportLimit - head.size() - 3, 'x');
    EXPECT_EQ(Format("E", "m", 0, message), head + message + ".\r\n");
}

} // namespace
