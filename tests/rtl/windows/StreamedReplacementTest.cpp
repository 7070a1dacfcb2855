// The Windows replacement begun during the scan: finished, dropped when the file changed,
// written in place at the end, never begun, and the gate that holds Ctrl+C.
#include "FailingCalls.h"
#include "ReplaceFakes.h"
#include "SystemFailures.h"
#include "rtl/Exceptions.h"
#include "rtl/FileReplace.h"
#include "rtl/SaveLines.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"
#include "windows/HeldSignals.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t LineCount = 5000;

// The lines a run saves, one string each, numbered as the scan's are.
std::vector<std::string> RunLines() {
    std::vector<std::string> lines;
    for (std::uint32_t counter = 1; counter <= LineCount; ++counter) {
        lines.push_back(std::to_string(counter) + ": " + std::to_string(counter * 7 + 3) + "\r\n");
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t line = from; line < to; ++line) {
        text += lines[line];
    }
    return text;
}

// Hands the first count lines to the replacement, perPiece lines at a time, as the scan does.
void TakeLines(rtl::StreamedReplacement& replacement, const std::vector<std::string>& lines,
               std::size_t count, std::size_t perPiece) {
    for (std::size_t line = 0; line < count; line += perPiece) {
        const std::size_t end = std::min(count, line + perPiece);
        const std::string piece = Joined(lines, line, end);
        replacement.Append(piece, end - line);
    }
}

// Finishes the replacement with the lines from its first untaken one on.
bool FinishWithRest(rtl::StreamedReplacement& replacement, const std::vector<std::string>& lines) {
    const std::string rest =
        Joined(lines, static_cast<std::size_t>(replacement.LinesTaken()), lines.size());
    const Pieces pieces{std::span<const char>(rest.data(), rest.size())};
    PieceSequence source(pieces);
    return replacement.Finish(source);
}

DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesA(path.c_str());
}

// The same lines as the list a run saves.
std::unique_ptr<rtl::TStringList> RunList() {
    auto list = std::make_unique<rtl::TStringList>();
    for (std::uint32_t counter = 1; counter <= LineCount; ++counter) {
        list->AddNumbered(counter, ": ", counter * 7 + 3);
    }
    return list;
}

class StreamedReplacementTest : public ReplaceFileContentTest {
protected:
    const std::vector<std::string> lines = RunLines();
    const std::string text = Joined(lines, 0, lines.size());
};

// What stands before the replacement begins, and how much of the text it takes before it
// finishes.
struct Finished {
    const char* name;
    std::optional<std::string> old;
    DWORD attributes;
    std::size_t taken;
    std::size_t perPiece;
};

std::ostream& operator<<(std::ostream& out, const Finished& c) {
    return out << c.name;
}

class StreamedReplacementFinished : public StreamedReplacementTest,
                                    public testing::WithParamInterface<Finished> {};

// The new file is the whole save's: the same bytes, another file carrying the old one's
// attributes, nothing left beside it. The old file is not held while the text is taken.
TEST_P(StreamedReplacementFinished, GivesExactlyTheWholeSavesFile) {
    const Finished& c = GetParam();
    std::uint64_t oldIndex = 0;
    if (c.old) {
        WriteFileText(result, *c.old);
        ASSERT_NE(::SetFileAttributesA(result.c_str(), c.attributes), FALSE);
        oldIndex = FileIndexOf(result);
    }
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    if (c.old) {
        const HeldFile held(result, 0);
        EXPECT_TRUE(held.IsOpen()) << "the old file is held during the scan";
    }
    TakeLines(*begun, lines, c.taken, c.perPiece);
    EXPECT_TRUE(begun->IsTaking());
    EXPECT_EQ(begun->LinesTaken(), c.taken);
    EXPECT_EQ(begun->BytesTaken(), Joined(lines, 0, c.taken).size());
    if (c.old) {
        EXPECT_EQ(ReadFileText(result), *c.old);
    }

    EXPECT_TRUE(FinishWithRest(*begun, lines));
    EXPECT_TRUE(ReadFileText(result) == text) << ReadFileText(result).size() << " bytes";
    EXPECT_EQ(directory.EntryCount(), 1U);
    if (c.old) {
        EXPECT_NE(FileIndexOf(result), oldIndex);
        EXPECT_EQ(AttributesOf(result), c.attributes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedReplacementFinished,
    testing::Values(Finished{"NoOldFile", std::nullopt, 0, 1200, 100},
                    Finished{"OldFile", "old\r\n", FILE_ATTRIBUTE_ARCHIVE, 1200, 7},
                    Finished{"HiddenOldFile", std::string(100000, 'o'),
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 3000, 1000},
                    Finished{"NothingTaken", "old\r\n", FILE_ATTRIBUTE_ARCHIVE, 0, 1},
                    Finished{"EverythingTaken", std::nullopt, 0, LineCount, 999}),
    [](const auto& param) { return std::string(param.param.name); });

// Through the save of a list, the lines after those taken are rendered from inside a numbered
// run.
TEST_F(StreamedReplacementTest, CompletesAListFromItsFirstUntakenLine) {
    WriteFileText(result, "old\r\n");
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    TakeLines(*begun, lines, 2345, 100);
    rtl::SaveLinesToFile(*RunList(), result, begun.get());
    EXPECT_TRUE(ReadFileText(result) == text) << ReadFileText(result).size() << " bytes";
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// What the whole save does after a replacement gave up.
enum class Whole { Replaces, WritesInPlace, Refuses };

// A change made to what stands at the path between the beginning and the end.
struct Changed {
    const char* name;
    bool oldFile;
    void (*change)(const std::string& result, const std::string& other);
    Whole whole;
    DWORD refusal;       // of a whole save that refuses
    std::size_t entries; // what stands in the directory after the change
};

std::ostream& operator<<(std::ostream& out, const Changed& c) {
    return out << c.name;
}

void SecondLink(const std::string& result, const std::string& other) {
    ASSERT_NE(::CreateHardLinkA(other.c_str(), result.c_str(), nullptr), FALSE);
}

void MadeReadOnly(const std::string& result, const std::string&) {
    ASSERT_NE(::SetFileAttributesA(result.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
}

void MadeHidden(const std::string& result, const std::string&) {
    ASSERT_NE(::SetFileAttributesA(result.c_str(), FILE_ATTRIBUTE_HIDDEN), FALSE);
}

void Removed(const std::string& result, const std::string&) {
    ASSERT_NE(::DeleteFileA(result.c_str()), FALSE);
}

void Created(const std::string& result, const std::string&) {
    WriteFileText(result, "another\r\n");
}

void ReplacedByAnother(const std::string& result, const std::string& other) {
    WriteFileText(other, "another\r\n");
    ASSERT_NE(::MoveFileExA(other.c_str(), result.c_str(), MOVEFILE_REPLACE_EXISTING), FALSE);
}

class StreamedReplacementChanged : public StreamedReplacementTest,
                                   public testing::WithParamInterface<Changed> {};

// The replacement gives way, with nothing left behind, and the whole save then ends as it
// would have without it.
TEST_P(StreamedReplacementChanged, GivesWayToTheWholeSave) {
    const Changed& c = GetParam();
    const std::string other = directory.File("other.txt");
    if (c.oldFile) {
        WriteFileText(result, "old\r\n");
    }
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    TakeLines(*begun, lines, 1000, 100);
    c.change(result, other);
    const std::string before = ReadFileText(result);
    const std::uint64_t index = FileIndexOf(result);
    const bool standing = std::filesystem::exists(result);

    EXPECT_FALSE(FinishWithRest(*begun, lines));
    EXPECT_EQ(directory.EntryCount(), c.entries);
    EXPECT_EQ(ReadFileText(result), before);

    try {
        ReplaceText(result, text);
        EXPECT_NE(c.whole, Whole::Refuses);
        EXPECT_TRUE(ReadFileText(result) == text) << ReadFileText(result).size() << " bytes";
        EXPECT_EQ(FileIndexOf(result) == index, c.whole == Whole::WritesInPlace);
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(c.whole, Whole::Refuses);
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"" + result + "\". " + SystemText(c.refusal));
        EXPECT_EQ(ReadFileText(result), before);
    }
    EXPECT_EQ(directory.EntryCount(), c.entries + (standing ? 0U : 1U));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StreamedReplacementChanged,
    testing::Values(
        Changed{"SecondHardLink", true, SecondLink, Whole::WritesInPlace, 0, 2},
        Changed{"MadeReadOnly", true, MadeReadOnly, Whole::Refuses, ERROR_ACCESS_DENIED, 1},
        Changed{"AttributesChanged", true, MadeHidden, Whole::Replaces, 0, 1},
        Changed{"Removed", true, Removed, Whole::Replaces, 0, 0},
        Changed{"CreatedWhereNoneWas", false, Created, Whole::Replaces, 0, 1},
        Changed{"ReplacedByAnotherFile", true, ReplacedByAnother, Whole::Replaces, 0, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// A file another program holds at the end is met by the whole save, which waits the hold out
// and reports it as it always does.
TEST_F(StreamedReplacementTest, AFileHeldAtTheEndIsTheWholeSavesRefusal) {
    WriteFileText(result, "old\r\n");
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    TakeLines(*begun, lines, 1000, 100);
    const HeldFile held(result, 0);
    ASSERT_TRUE(held.IsOpen());
    try {
        rtl::SaveLinesToFile(*RunList(), result, begun.get());
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"" + result + "\". " + SystemText(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// What the system gives at the end, through fake calls.
struct AtTheEnd {
    const char* name;
    rtl::windows::SystemCalls calls;
};

std::ostream& operator<<(std::ostream& out, const AtTheEnd& c) {
    return out << c.name;
}

class StreamedReplacementInPlaceAtTheEnd : public StreamedReplacementTest,
                                           public testing::WithParamInterface<AtTheEnd> {};

// A directory that no longer takes a new file at the end, or a file whose identity can no
// longer be read: the replacement gives way and the whole save writes in place.
TEST_P(StreamedReplacementInPlaceAtTheEnd, GivesWayToAWriteInPlace) {
    WriteFileText(result, "old\r\n");
    const std::uint64_t index = FileIndexOf(result);
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    TakeLines(*begun, lines, 1000, 100);
    const ScopedReplacement fake(rtl::windows::Calls(), GetParam().calls);
    EXPECT_FALSE(FinishWithRest(*begun, lines));
    EXPECT_EQ(directory.EntryCount(), 1U);
    ReplaceText(result, text);
    EXPECT_TRUE(ReadFileText(result) == text) << ReadFileText(result).size() << " bytes";
    EXPECT_EQ(FileIndexOf(result), index);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StreamedReplacementInPlaceAtTheEnd,
    testing::Values(AtTheEnd{"DirectoryNoLongerTakesANewFile", {.createFileW = TemporaryRefused}},
                    AtTheEnd{"IdentityNoLongerReadable",
                             {.getFinalPathNameByHandleW = FinalPathUnreadable}}),
    [](const auto& param) { return std::string(param.param.name); });

BOOL WINAPI DiskFull(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// A piece the disk refuses ends the taking and takes the temporary away at once, so that the
// whole save has the disk's room; the old file stays until then. Abandoning it does the same.
void RefusedPiece(rtl::StreamedReplacement& replacement, const std::vector<std::string>& lines) {
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.writeFile = DiskFull});
    TakeLines(replacement, lines, 1, 1);
}

void Abandoned(rtl::StreamedReplacement& replacement, const std::vector<std::string>&) {
    replacement.Abandon();
}

TEST_F(StreamedReplacementTest, AStoppedTakingDropsTheTemporaryAtOnce) {
    for (const auto stop : {RefusedPiece, Abandoned}) {
        for (const bool oldFile : {true, false}) {
            SCOPED_TRACE(std::string(stop == RefusedPiece ? "a refused piece" : "abandoned") +
                         (oldFile ? " over an old file" : " where no file was"));
            if (oldFile) {
                WriteFileText(result, "old\r\n");
            }
            const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
            ASSERT_NE(begun, nullptr);
            TakeLines(*begun, lines, 1000, 100);
            stop(*begun, lines);
            EXPECT_FALSE(begun->IsTaking());
            EXPECT_EQ(begun->LinesTaken(), 1000U);
            EXPECT_EQ(directory.EntryCount(), oldFile ? 1U : 0U);
            TakeLines(*begun, lines, 1, 1);
            EXPECT_EQ(begun->LinesTaken(), 1000U);
            EXPECT_FALSE(FinishWithRest(*begun, lines));
            EXPECT_EQ(directory.EntryCount(), oldFile ? 1U : 0U);
            if (oldFile) {
                EXPECT_EQ(ReadFileText(result), "old\r\n");
                ASSERT_NE(::DeleteFileA(result.c_str()), FALSE);
            }
        }
    }
}

// Where the whole save would not replace the file through a temporary, or the beginning fails,
// nothing begins and nothing is left behind; the whole save meets the cause at its moment.
struct NotBegun {
    const char* name;
    void (*prepare)(const std::string& result, const std::string& other);
    rtl::windows::SystemCalls calls;
};

std::ostream& operator<<(std::ostream& out, const NotBegun& c) {
    return out << c.name;
}

class StreamedReplacementNotBegun : public StreamedReplacementTest,
                                    public testing::WithParamInterface<NotBegun> {};

void Unchanged(const std::string&, const std::string&) {}

void OpenedToEveryone(const std::string& result, const std::string&) {
    OpenToEveryone(result);
}

TEST_P(StreamedReplacementNotBegun, LeavesEverythingAsItWas) {
    WriteFileText(result, "old\r\n");
    GetParam().prepare(result, directory.File("other.txt"));
    const std::size_t entries = directory.EntryCount();
    {
        const ScopedReplacement fake(rtl::windows::Calls(), GetParam().calls);
        EXPECT_EQ(rtl::BeginReplacement(result), nullptr);
    }
    EXPECT_EQ(directory.EntryCount(), entries);
    EXPECT_EQ(ReadFileText(result), "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StreamedReplacementNotBegun,
    testing::Values(
        NotBegun{"SecondHardLink", SecondLink, {}}, NotBegun{"ReadOnly", MadeReadOnly, {}},
        NotBegun{"DirectoryTakesNoNewFile", Unchanged, {.createFileW = TemporaryRefused}},
        NotBegun{
            "SecurityNotCarried", OpenedToEveryone, {.setKernelObjectSecurity = SecurityRefused}},
        NotBegun{
            "IdentityUnreadable", Unchanged, {.getFinalPathNameByHandleW = FinalPathUnreadable}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StreamedReplacementTest, AFileHeldAtTheBeginningBeginsNothing) {
    WriteFileText(result, "old\r\n");
    const HeldFile held(result, 0);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(rtl::BeginReplacement(result), nullptr);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// An ending event waits for the last hold to end before it goes on.
TEST(InterruptGate, AnEndingEventWaitsForTheHoldsToEnd) {
    rtl::windows::InterruptGate gate;
    gate.Enter();
    gate.Enter();
    std::atomic<int> holdsEnded = 0;
    int endedWhenPassed = -1;
    std::thread event([&] {
        gate.AwaitHolds();
        endedWhenPassed = holdsEnded.load();
    });
    while (gate.Waiting() == 0) {
        std::this_thread::yield();
    }
    holdsEnded = 1;
    gate.Leave();
    holdsEnded = 2;
    gate.Leave();
    event.join();
    EXPECT_EQ(endedWhenPassed, 2);
}

TEST(InterruptGate, AnEndingEventWithoutHoldsGoesOnAtOnce) {
    rtl::windows::InterruptGate gate;
    gate.Enter();
    gate.Leave();
    gate.AwaitHolds();
    EXPECT_EQ(gate.Waiting(), 0);
}

} // namespace
