/*
 * Turns the error that ended a run into a text in a fixed array on the stack and writes it to
 * standard error. The held-back console text goes out first, then the report is formatted,
 * converted to the console's code page and written. Formatting goes through BoundedText, so that a
 * long message is cut instead of asking for memory.
 */
#include "run/FailureReport.h"

#include "rtl/CodeLocation.h"
#include "rtl/Console.h"
#include "rtl/Convert.h"
#include "rtl/StandardStreams.h"
#include "run/BoundedText.h"

#include <array>

namespace run {

namespace {

constexpr std::size_t OffsetDigits = 8;

void AppendOffset(BoundedText& text, std::uint32_t offset) noexcept {
    std::array<char, rtl::MaxHexDigits> hex{};
    text.Append({hex.data(), rtl::WriteHexDigits(hex, offset, OffsetDigits)});
}

} // namespace

std::size_t FormatReport(std::span<char, ReportLimit> report, std::string_view kind,
                         std::string_view module, std::uint32_t offset,
                         std::string_view message) noexcept {
    BoundedText text(report);
    text.Append("Exception ");
    // With both names at their limits, the text up to the message takes 551 of the 1024
    // characters, so 473 remain for the message and its ending.
    text.Append(kind.substr(0, KindNameLimit));
    text.Append(" in module ");
    text.Append(module.substr(0, ModuleNameLimit));
    text.Append(" at ");
    AppendOffset(text, offset);
    text.Append(".\r\n");
    text.Append(message);
    if (!message.empty() && !message.ends_with('.')) {
        text.Append(".");
    }
    text.Append("\r\n");
    return text.Size();
}

void ReportFailure(const rtl::Exception& error) {
    rtl::ConsoleChannel& console = rtl::StandardOutput();
    // An error raised by the check leaves before any of the report is written.
    console.Flush();
    console.CheckOutput(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));

    std::array<char, ModuleNameLimit + 1> moduleName{};
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(error.Location(), moduleName);
    std::array<char, ReportLimit> report{};
    const std::size_t length = FormatReport(report, error.KindName(), location.moduleName,
                                            location.offset, error.Message());
    rtl::ConvertToConsoleCodePage({report.data(), length});
    rtl::WriteStandardError({report.data(), length});
    rtl::WriteStandardError(std::string_view("\r\n"));
}

} // namespace run
