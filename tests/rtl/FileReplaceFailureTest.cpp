// Built into each system's tests: SystemFailures.h is that system's list of failures.
#include "SystemFailures.h"
#include "rtl/Exceptions.h"
#include "rtl/SaveLines.h"
#include "rtl/StringList.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Failures of the system's calls must leave the old file as it was and no temporary file
// behind, raising the error a plain overwrite that met them would.
class ReplaceFileContentFailure : public ReplaceFileContentTest,
                                  public testing::WithParamInterface<SystemFailure> {
protected:
    [[nodiscard]] std::string ExpectedMessage() const {
        return GetParam().code == 0
                   ? "Stream write error"
                   : "Cannot create file \"" + result + "\". " + SystemText(GetParam().code);
    }

    void ExpectTheFailure(const std::string& text) const {
        try {
            ReplaceText(result, text);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& error) {
            EXPECT_EQ(error.KindName(), GetParam().kind);
            EXPECT_EQ(error.Message(), ExpectedMessage());
        }
    }

    FakeCallCounts counts;
};

TEST_P(ReplaceFileContentFailure, IsTheRightErrorAndKeepsTheOldFile) {
    WriteFileText(result, "old content\r\n");
    const ScopedReplacement fake(SystemCallTable(), GetParam().calls);
    ExpectTheFailure(std::string(100000, 'n'));
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// A failure that only replacing a file can meet does not arise where there was none.
TEST_P(ReplaceFileContentFailure, LeavesNoFileWhereNoneWas) {
    const ScopedReplacement fake(SystemCallTable(), GetParam().calls);
    if (GetParam().onlyOverAFile) {
        ReplaceText(result, "new");
        EXPECT_EQ(ReadFileText(result), "new");
        return;
    }
    ExpectTheFailure(std::string(100000, 'n'));
    EXPECT_EQ(directory.EntryCount(), 0U);
}

// A replacement begun while the text is still being made, its first half taken before the rest
// is known, ends exactly as the whole replacement does: the same error, the old file as it
// was and nothing else left, wherever the failing call falls.
TEST_P(ReplaceFileContentFailure, IsTheSameWhenBegunBeforeTheTextIsComplete) {
    WriteFileText(result, "old content\r\n");
    rtl::TStringList lines;
    std::string firstHalf;
    for (int counter = 1; counter <= 10000; ++counter) {
        lines.AddNumbered(static_cast<std::uint32_t>(counter), ": ",
                          static_cast<std::uint32_t>(counter * 3));
        if (counter <= 5000) {
            firstHalf += std::to_string(counter) + ": " + std::to_string(counter * 3) + "\r\n";
        }
    }
    lines.Add("elapsed");
    const ScopedReplacement fake(SystemCallTable(), GetParam().calls);
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    if (begun != nullptr) {
        begun->Append(firstHalf, 5000);
    }
    try {
        rtl::SaveLinesToFile(lines, result, begun.get());
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.KindName(), GetParam().kind);
        EXPECT_EQ(error.Message(), ExpectedMessage());
    }
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Failures, ReplaceFileContentFailure, testing::ValuesIn(SystemFailures()),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
