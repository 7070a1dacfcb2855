/*
 * Answers a request for help or for the version with console lines. Wording that depends on the
 * system, such as the command and its switches, comes from one usage record, and both writers
 * flush last, so that a failure to write held lines surfaces before they return.
 */
#include "run/Usage.h"

#include "prime/ResultFile.h"
#include "rtl/Console.h"
#include "rtl/SystemUsage.h"
#include "run/Concat.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace run {

namespace {

// The macro must be defined as a string when this is compiled.
constexpr std::string_view Version = PRIMERANGE_VERSION;

// "a, b or c".
std::string Alternatives(std::span<const std::string_view> words) {
    std::string text;
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (index != 0) {
            // Two words give "a or b", a single one stands alone, and none gives an empty text.
            text.append(index + 1 == words.size() ? " or " : ", ");
        }
        text.append(words[index]);
    }
    return text;
}

} // namespace

void WriteHelp() {
    const rtl::SystemUsage& usage = rtl::ThisSystemsUsage();
    rtl::WriteConsoleLine(Concat({"Usage: ", usage.command, " FIRST LAST"}));
    rtl::WriteConsoleLine(
        "Lists the primes from FIRST to LAST by trial division (0 and 1 count too).");
    rtl::WriteConsoleLine(
        "FIRST, LAST: signed 32-bit integers, decimal or hexadecimal after $, x or 0x");
    rtl::WriteConsoleLine("(1000 5000, 0x3E8 0x1388); only 0 to 2147483647 can be scanned.");
    rtl::WriteConsoleLine(
        Concat({"The numbers go to ", prime::ResultFileName, " in the directory of"}));
    // The eight are the lines RunSequence writes to the console; a line added there changes this
    // count.
    rtl::WriteConsoleLine("the executable, which each run replaces; a report of eight lines goes");
    rtl::WriteConsoleLine("to standard output.");
    rtl::WriteConsoleLine("It runs on every processor it may use; to keep it to one:");
    rtl::WriteConsoleLine(Concat({"    ", usage.oneProcessor}));
    // RequestOf compares against this same list, so the switches shown are those accepted.
    rtl::WriteConsoleLine(
        Concat({usage.command, " ", Alternatives(usage.helpSwitches), " shows this text;"}));
    rtl::WriteConsoleLine(Concat({usage.command, " --version shows the version."}));
    rtl::WriteConsoleLine(Concat({"The manual: ", usage.manual}));
    rtl::FlushConsoleLines();
}

void WriteVersion() {
    rtl::WriteConsoleLine(Concat({rtl::ToolName, " ", Version}));
    rtl::FlushConsoleLines();
}

} // namespace run
