#include "run/RunSequence.h"

#include "prime/FindPrimes.h"
#include "rtl/Arguments.h"
#include "rtl/Console.h"
#include "rtl/Convert.h"
#include "rtl/PathText.h"
#include "rtl/SaveLines.h"
#include "run/Concat.h"
#include "run/ProgressLine.h"
#include "run/ResultFileName.h"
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
constexpr std::string_view SecondClosingLine =
    "prime numbers are in file vorantek30_dos_lumbra.txt";
constexpr std::string_view TestLineHead = "finished test value is 960383: ";
constexpr long double TestConstant = 922337205807.0L;

} // namespace

void RunSequence(char timeSeparator) {
    rtl::WriteConsoleLine(Concat({BannerHead, rtl::GetArgument(0), BannerTail}));
    const std::int32_t first = rtl::TextToInteger(rtl::GetArgument(1));
    const std::int32_t last = rtl::TextToInteger(rtl::GetArgument(2));

    const RunInstant startTime = ReadRunClock();
    rtl::WriteConsoleLine(Concat(
        {"the range you want is: ", rtl::IntegerToText(first), " to ", rtl::IntegerToText(last)}));
    const TimeOfDay startStamp = ReadTimeOfDay();
    rtl::WriteConsoleLine(RenderTimePattern(StartPattern, startStamp, timeSeparator));

    std::unique_ptr<rtl::TStringList> resultList;
    // Erased by its end also when a failure leaves the scan, before the failure is reported.
    ProgressLine progressLine(first, last, StandardErrorTerminal());
    prime::FindPrimes(first, last, resultList, progressLine.ObserverIfWatched());

    const RunInstant stopTime = ReadRunClock();
    progressLine.Erase();
    const TimeOfDay stopStamp = ReadTimeOfDay();
    rtl::WriteConsoleLine(RenderTimePattern(StopPattern, stopStamp, timeSeparator));
    const std::int64_t elapsedTime = ElapsedMilliseconds(startTime, stopTime);
    rtl::WriteConsoleLine(ElapsedLine(elapsedTime, timeSeparator));

    resultList->Add(ElapsedLine(elapsedTime, timeSeparator));
    const std::string executable = rtl::GetArgument(0);
    rtl::SaveLinesToFile(*resultList, Concat({rtl::DirectoryOf(executable), ResultFileName}));

    rtl::WriteConsoleLine(Concat({FirstClosingHead, executable}));
    rtl::WriteConsoleLine(SecondClosingLine);
    const auto testValue = static_cast<std::int64_t>(std::sqrt(TestConstant));
    rtl::WriteConsoleLine(Concat({TestLineHead, rtl::IntegerToText(testValue)}));
    resultList.reset();
}

} // namespace run
