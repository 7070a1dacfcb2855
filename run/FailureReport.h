// The report of the failure that ended a run, on standard error.
#pragma once

#include "rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace run {

inline constexpr std::size_t ReportLimit = 1024;
inline constexpr std::size_t KindNameLimit = 255;
inline constexpr std::size_t ModuleNameLimit = 260;

// Formats into report, without any memory request:
//   Exception <kind> in module <module> at <OFFSET>. CR LF <message><period> CR LF
// where OFFSET is 8 upper-case hexadecimal digits and the period is added unless the message
// is empty or ends with one. Kind and module names are cut to their limits; the whole text
// stops at the size of report, even inside a piece. Gives the length written.
[[nodiscard]] std::size_t FormatReport(std::span<char, ReportLimit> report, std::string_view kind,
                                       std::string_view module, std::uint32_t offset,
                                       std::string_view message) noexcept;

// Writes out the console text held back, then the report of error and a separate CR LF to
// standard error. Raises EInOutError when the held-back text cannot be written; that error is
// then the one to report.
void ReportFailure(const rtl::Exception& error);

} // namespace run
