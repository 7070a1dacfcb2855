#include "run/RunSequence.h"

#include "prime/FindPrimes.h"
#include "rtl/Arguments.h"
#include "rtl/Console.h"
#include "rtl/Convert.h"
#include "rtl/PathText.h"
#include "run/Concat.h"
#include "run/ProgressLine.h"
#include "run/StandardErrorTerminal.h"
#include "run/TimeStamps.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace run {

namespace {

constexpr std::string_view BannerHead =
    "this tool saves prime numbers in a file: call it for e.g. with ";
constexpr std::string_view BannerTail = R"( "1000" "5000")";
constexpr std::string_view FirstClosingHead = "calculated from telvoro starter ";
constexpr std::string_view SecondClosingHead = "prime numbers are in file ";
constexpr std::string_view TestLineHead = "finished test value is 960383: ";
constexpr long double TestConstant = 922337205807.0L;

} // namespace

void RunSequence(char timeSeparator) {
    rtl::WriteConsoleLine(Concat({BannerHead, rtl::GetArgument(0), BannerTail}));
    const std::int32_t first = rtl::TextToInteger(rtl::GetArgument(1));
    const std::int32_t last = rtl::TextToInteger(rtl::GetArgument(2));
    const std::string executable = rtl::GetArgument(0);
    // The file takes the lines as they are found, so that little is left to write after the
    // scan; begun before the first clock reading, so that the elapsed time stays the scan's, and
    // after the clock has what it needs, which the descriptors the save holds could take away.
    PrepareLocalClock();
    prime::ResultFile resultFile(rtl::DirectoryOf(executable), first, last);

    const RunInstant startTime = ReadRunClock();
    rtl::WriteConsoleLine(Concat(
        {"the range you want is: ", rtl::IntegerToText(first), " to ", rtl::IntegerToText(last)}));
    const TimeOfDay startStamp = ReadTimeOfDay();
    rtl::WriteConsoleLine(RenderTimePattern(StartPattern, startStamp, timeSeparator));

    // Erased by its end also when a failure leaves the scan, before the failure is reported.
    ProgressLine progressLine(first, last, StandardErrorTerminal());
    prime::FindPrimes(first, last, resultFile, progressLine.ObserverIfWatched());

    const RunInstant stopTime = ReadRunClock();
    progressLine.Erase();
    const TimeOfDay stopStamp = ReadTimeOfDay();
    rtl::WriteConsoleLine(RenderTimePattern(StopPattern, stopStamp, timeSeparator));
    // The console's elapsed line is also the file's last line.
    const std::string elapsedLine =
        ElapsedLine(ElapsedMilliseconds(startTime, stopTime), timeSeparator);
    rtl::WriteConsoleLine(elapsedLine);

    resultFile.Save(elapsedLine);

    rtl::WriteConsoleLine(Concat({FirstClosingHead, executable}));
    rtl::WriteConsoleLine(Concat({SecondClosingHead, prime::ResultFileName}));
    const auto testValue = static_cast<std::int64_t>(std::sqrt(TestConstant));
    rtl::WriteConsoleLine(Concat({TestLineHead, rtl::IntegerToText(testValue)}));
}

} // namespace run
