// The result file's owner: the scan's lines and the last line in the file, whether the
// replacement was begun before the scan or is made whole at the save, and a range that reaches
// a negative number failing before the file is touched.
#include "prime/ResultFile.h"
#include "prime/FindPrimes.h"
#include "rtl/Exceptions.h"
#include "support/SieveText.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace prime {
namespace {

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// The directory as the owner takes it: up to and including its last separator.
std::string DirectoryText(const TemporaryDirectory& directory) {
    return (directory.Path() / "").string();
}

TEST(ResultFile, HoldsTheScansLinesThenTheLastLine) {
    struct Range {
        std::int32_t first;
        std::int32_t last;
    };
    // Lines over many items of a shared scan, the top of the range, and an empty range.
    const Range ranges[] = {{0, 3000000}, {Largest - 100000, Largest}, {7, 3}};
    for (const Range& range : ranges) {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last));
        const TemporaryDirectory directory;
        const std::string path = directory.File(std::string(ResultFileName));
        WriteFileText(path, "old\r\n");
        ResultFile file(DirectoryText(directory), range.first, range.last);
        FindPrimes(range.first, range.last, file, nullptr);
        file.Save("last");
        const std::string expected =
            (range.last < range.first ? std::string() : SieveText(range.first, range.last)) +
            "last\r\n";
        EXPECT_EQ(ReadFileText(path), expected);
        EXPECT_EQ(directory.EntryCount(), 1U);
    }
}

TEST(ResultFile, ARangeThatReachesANegativeNumberFailsBeforeTheFileIsTouched) {
    const TemporaryDirectory directory;
    const std::string path = directory.File(std::string(ResultFileName));
    WriteFileText(path, "old\r\n");
    ResultFile file(DirectoryText(directory), -5, 10);
    EXPECT_EQ(file.Text(), nullptr);
    EXPECT_THROW(FindPrimes(-5, 10, file, nullptr), rtl::EInvalidOp);
    EXPECT_EQ(ReadFileText(path), "old\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

} // namespace
} // namespace prime
