/*
 * Puts the failure that ended a run into words on standard error. ReportFailure first gets the
 * held-back console text out, then has FormatReport build the report in a stack buffer, converts
 * that buffer in place and writes it. BoundedText does the appending, so an overlong report is cut
 * and not refused.
 */
#include "run/FailureReport.h"

#include "rtl/CodeLocation.h"
#include "rtl/Console.h"
#include "rtl/Convert.h"
#include "rtl/StandardStreams.h"

#include <algorithm>
#include <array>

namespace run {

namespace {

constexpr std::size_t OffsetDigits = 8;

// Appends to a fixed buffer, dropping what does not fit.
class BoundedText {
public:
    explicit BoundedText(std::span<char> storage) : storage_(storage) {}

    void Append(std::string_view text) noexcept {
        // length_ never passes the storage size, so this subtraction cannot wrap; once the buffer
        // is full, each further piece adds nothing.
        const std::size_t taken = std::min(text.size(), storage_.size() - length_);
        std::copy_n(text.data(), taken, storage_.data() + length_);
        length_ += taken;
    }

    void AppendHex(std::uint32_t value) noexcept {
        std::array<char, rtl::MaxHexDigits> hex{};
        Append({hex.data(), rtl::WriteHexDigits(hex, value, OffsetDigits)});
    }

    [[nodiscard]] std::size_t Length() const noexcept { return length_; }

private:
    std::span<char> storage_;
    std::size_t length_ = 0;
};

} // namespace

std::size_t FormatReport(std::span<char, ReportLimit> report, std::string_view kind,
                         std::string_view module, std::uint32_t offset,
                         std::string_view message) noexcept {
    // With both names at their limits, the text before the message takes 551 of the 1024
    // characters, which leaves 473 for the message, its period and the line end.
    BoundedText text(report);
    text.Append("Exception ");
    text.Append(kind.substr(0, KindNameLimit));
    text.Append(" in module ");
    text.Append(module.substr(0, ModuleNameLimit));
    text.Append(" at ");
    text.AppendHex(offset);
    text.Append(".\r\n");
    text.Append(message);
    if (!message.empty() && !message.ends_with('.')) {
        text.Append(".");
    }
    text.Append("\r\n");
    return text.Length();
}

void ReportFailure(const rtl::Exception& error) {
    rtl::ConsoleChannel& console = rtl::StandardOutput();
    // Both calls come before the report is built: if they raise, nothing of this report has been
    // written yet and the caller can report the output failure instead.
    console.Flush();
    console.CheckOutput(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));

    std::array<char, ModuleNameLimit + 1> moduleName{};
    const rtl::CodeLocation location = rtl::DescribeCodeLocation(error.Location(), moduleName);
    std::array<char, ReportLimit> report{};
    const std::size_t length = FormatReport(report, error.KindName(), location.moduleName,
                                            location.offset, error.Message());
    // The same length is written afterwards, so the conversion has to keep the byte count.
    rtl::ConvertToConsoleCodePage({report.data(), length});
    rtl::WriteStandardError({report.data(), length});
    rtl::WriteStandardError(std::string_view("\r\n"));
}

} // namespace run
