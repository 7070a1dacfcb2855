// Fuzz target: formatting the failure report into its fixed buffer. The input is the offset
// (4 bytes, little endian), the lengths of the kind name and of the module name (2 bytes each,
// little endian, cut to what the input holds), those two names, and the message as the rest.
// The buffer is exactly the report's size on the heap, so a write past it is caught; the text
// must be the uncut report up to that size.
#include "fuzz/FuzzTarget.h"
#include "run/FailureReport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace {

// Reads a little-endian number of width bytes off the front of the input.
[[nodiscard]] std::uint32_t TakeNumber(std::string_view& input, std::size_t width) {
    std::uint32_t value = 0;
    const std::size_t taken = std::min(width, input.size());
    for (std::size_t i = taken; i-- > 0;) {
        value = (value << 8U) | static_cast<unsigned char>(input[i]);
    }
    input.remove_prefix(taken);
    return value;
}

[[nodiscard]] std::string_view TakeText(std::string_view& input, std::size_t length) {
    const std::string_view text = input.substr(0, length);
    input.remove_prefix(text.size());
    return text;
}

[[nodiscard]] std::string Hex8(std::uint32_t value) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string hex(8, '0');
    for (auto digit = hex.rbegin(); digit != hex.rend(); ++digit) {
        *digit = Digits[value % 16];
        value /= 16;
    }
    return hex;
}

// The report without the length limit.
[[nodiscard]] std::string UncutReport(std::string_view kind, std::string_view module,
                                      std::uint32_t offset, std::string_view message) {
    const bool period = !message.empty() && message.back() != '.';
    return "Exception " + std::string(kind.substr(0, run::KindNameLimit)) + " in module " +
           std::string(module.substr(0, run::ModuleNameLimit)) + " at " + Hex8(offset) + ".\r\n" +
           std::string(message) + (period ? "." : "") + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::AsText(data, size);
    const std::uint32_t offset = TakeNumber(input, 4);
    const std::size_t kindLength = TakeNumber(input, 2);
    const std::size_t moduleLength = TakeNumber(input, 2);
    const std::string_view kind = TakeText(input, kindLength);
    const std::string_view module = TakeText(input, moduleLength);
    const std::string_view message = input;

    const auto buffer = std::make_unique<char[]>(run::ReportLimit);
    const std::span<char, run::ReportLimit> storage(buffer.get(), run::ReportLimit);
    const std::size_t length = run::FormatReport(storage, kind, module, offset, message);
    fuzz::Require(length <= run::ReportLimit, "the report fits its 1024-character buffer");
    const std::string_view report(buffer.get(), length);
    fuzz::Require(report.starts_with("Exception "), "the report begins with its fixed prefix");
    const std::string uncut = UncutReport(kind, module, offset, message);
    fuzz::Require(length == std::min(uncut.size(), run::ReportLimit),
                  "the report is cut only at the buffer's end");
    fuzz::Require(report == std::string_view(uncut).substr(0, length),
                  "the report is the uncut report up to its length");
    return 0;
}
