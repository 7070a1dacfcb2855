// The POSIX save: its replacement, in-place write and begun replacement, and the failing calls
// the portable replace cases run.
#include "rtl/FileReplace.h"
#include "SystemFailures.h"
#include "posix/SystemCalls.h"
#include "rtl/Exceptions.h"
#include "rtl/SaveLines.h"
#include "rtl/StringList.h"
#include "support/FakeState.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path) {
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the result
    // compares directly with a chmod value.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(ReplaceFileContentTest, ReplacesALongerFileWholeAndKeepsItsMode) {
    // The old text is far longer than the new five bytes, so writing over it without shortening
    // the file would leave a tail of 'o'.
    WriteFileText(result, std::string(10000, 'o'));
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, GivesANewFileTheModeLessTheUmask) {
    // The umask belongs to the whole process, so it is put back right after the replace, before
    // any check. The expected 0640 is 0666 with the bits of 027 cleared.
    const mode_t saved = ::umask(027);
    ReplaceText(result, "x");
    ::umask(saved);
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    const std::string target = directory.File("target.txt");
    WriteFileText(target, "old");
    // The link's text is relative and resolves against the directory that holds the link, not the
    // working directory.
    ASSERT_EQ(::symlink("target.txt", result.c_str()), 0);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(target), "new");
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat(result.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(ReplaceFileContentTest, ADirectoryInTheWayIsACreateErrorNamingThePath) {
    ASSERT_EQ(::mkdir(result.c_str(), 0755), 0);
    try {
        ReplaceText(result, "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file \"" + result + "\". Is a directory");
    }
}

TEST_F(ReplaceFileContentTest, ALoopOfLinksIsACreateError) {
    // The link points to its own name, so following it never reaches a file.
    ASSERT_EQ(::symlink("result.txt", result.c_str()), 0);
    EXPECT_THROW(ReplaceText(result, "x"), rtl::EFCreateError);
}

TEST_F(ReplaceFileContentTest, AFileWithASecondNameIsWrittenInPlace) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, std::string(1000, 'o'));
    // A rename over one name would leave the other with the old file. Both names reading the new
    // text shows that the shared file itself was written, and cut from 1000 bytes to 5.
    ASSERT_EQ(::link(result.c_str(), second.c_str()), 0);
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ReadFileText(second), "new\r\n");
}

// Another run writing the same file in place holds it: this one changes not a byte.
TEST_F(ReplaceFileContentTest, AFileInPlaceThatAnotherHoldsIsRefusedUnchanged) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, "old");
    ASSERT_EQ(::link(result.c_str(), second.c_str()), 0);
    const int held = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the open file description, so a second open in this same process
    // conflicts with it just as another process would. A read-only descriptor is enough to take
    // it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    try {
        ReplaceText(result, "new");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"" + result + "\". " + std::strerror(EWOULDBLOCK));
    }
    ::close(held);
    // Read through the second name, which reaches the same file: the refusal must come before any
    // truncation or write.
    EXPECT_EQ(ReadFileText(second), "old");
}

// A device is shared as with any other writer: one that another run holds still takes the text.
TEST_F(ReplaceFileContentTest, ADeviceThatAnotherHoldsIsWrittenAllTheSame) {
    ASSERT_EQ(::symlink("/dev/null", result.c_str()), 0);
    const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_NO_THROW(ReplaceText(result, "new"));
    ::close(held);
}

// The new file carries the old one's extended attributes.
TEST_F(ReplaceFileContentTest, ExtendedAttributesAreCarriedOver) {
    WriteFileText(result, "old");
    // Not every file system takes user attributes, so a refusal here skips the test instead of
    // failing it. The value is three bytes with no terminator.
    if (::setxattr(result.c_str(), "user.origin", "run", 3, 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    ReplaceText(result, "new");
    std::array<char, 8> value{};
    // getxattr returns the value's length, so 3 also rules out added bytes; the buffer has room to
    // show a longer value.
    ASSERT_EQ(::getxattr(result.c_str(), "user.origin", value.data(), value.size()), 3);
    EXPECT_EQ(std::string(value.data(), 3), "run");
    EXPECT_EQ(ReadFileText(result), "new");
}

// The result's full path is one byte short of the system's limit: no room for a longer
// temporary name beside it.
TEST_F(ReplaceFileContentTest, AResultPathJustWithinTheLimitIsNotFailedByTheTemporaryName) {
    const std::string name = "result.txt";
    // PATH_MAX counts the terminating null, hence the first 1; the second is the slash before the
    // name. With 4096 the directory gets 4084 bytes, and slash and name bring the path to 4095.
    const std::size_t directoryLength = PATH_MAX - 1 - 1 - name.size();
    std::string deep = directory.Path();
    while (deep.size() < directoryLength) {
        const std::size_t room = directoryLength - deep.size() - 1;
        // The cap of 200 keeps each component below the usual 255-byte limit for one name.
        std::size_t taken = std::min<std::size_t>(200, room);
        // With room for 201, taking 200 would leave a single byte, and the next round would append
        // a bare slash and fail in mkdir. Taking 199 leaves two bytes, enough for "/d".
        if (room - taken == 1) {
            --taken; // a last directory needs its slash and one character
        }
        deep += "/" + std::string(taken, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0) << deep.size();
    }
    const std::string path = deep + "/" + name;
    ASSERT_EQ(path.size(), std::size_t{PATH_MAX - 1});
    ReplaceText(path, "new\r\n");
    EXPECT_EQ(ReadFileText(path), "new\r\n");
    // The one entry is the result, so no temporary file stays beside it.
    EXPECT_EQ(EntryCount(deep), 1U);
}

// A sync that fails only for the directory: the rename has happened, but is not known to last.
int FailsTheSecondSync(int fd) {
    // The first sync is passed to the real fsync so that the replace gets as far as the directory.
    if (++FakeCallCounts::Current().syncs == 1) {
        return ::fsync(fd);
    }
    errno = EIO;
    return -1;
}

TEST_F(ReplaceFileContentTest, AFailedSyncOfTheDirectoryIsAWriteError) {
    // Declared before the replacement, so the real calls are back in the table before the counts
    // go away.
    FakeCallCounts counts;
    const ScopedReplacement fake(rtl::posix::Calls(), {.fsync = FailsTheSecondSync});
    try {
        ReplaceText(result, "new\r\n");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(counts->syncs, 2);
    // The rename is not undone: the result stays as the only entry, although the caller gets an
    // error.
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST(ReplaceFileContent, ARelativePathIsNamedAbsoluteInTheMessage) {
    try {
        ReplaceText("no-such-directory-here/result.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        // The message must hold the working directory in front of the path as it was passed.
        const std::string cwd = std::filesystem::current_path();
        EXPECT_EQ(error.Message(), "Cannot create file \"" + cwd +
                                       "/no-such-directory-here/result.txt\". No such file or "
                                       "directory");
    }
}

ssize_t HalfThenNoSpace(int fd, const void* bytes, size_t count) {
    // Odd calls write half of what is asked and even calls fail, so the error arrives after part
    // of the text is in the file. Of 10 bytes, 5 are taken before the disk is full.
    if (++FakeCallCounts::Current().writes % 2 == 1) {
        return ::write(fd, bytes, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

// The code is a template argument, so one body serves calls of different signatures, each through
// a small lambda.
template <int Code> int Fails() {
    errno = Code;
    return -1;
}

// Linux releases the descriptor even when close fails.
int CloseFailsWithIo(int fd) {
    ::close(fd);
    // Set after the real close, which could otherwise overwrite it.
    errno = EIO;
    return -1;
}

} // namespace

std::string SystemText(int code) {
    return std::strerror(code);
}

std::vector<SystemFailure> SystemFailures() {
    return {
        SystemFailure{"DiskFull", {.write = HalfThenNoSpace}, "EWriteError", 0},
        SystemFailure{"FileTooLarge",
                      {.write = [](int, const void*, size_t) -> ssize_t { return Fails<EFBIG>(); }},
                      "EWriteError",
                      0},
        SystemFailure{"FlushFails", {.fsync = [](int) { return Fails<EIO>(); }}, "EWriteError", 0},
        SystemFailure{"CloseFails", {.close = CloseFailsWithIo}, "EWriteError", 0},
        SystemFailure{
            "RenameFails",
            {.renameat = [](int, const char*, int, const char*) { return Fails<EXDEV>(); }},
            "EFCreateError",
            EXDEV},
        SystemFailure{"ModeRefused",
                      {.fchmod = [](int, mode_t) { return Fails<EROFS>(); }},
                      "EFCreateError",
                      EROFS,
                      true},
        SystemFailure{"OwnerRefused",
                      {.fchown = [](int, uid_t, gid_t) { return Fails<EPERM>(); }},
                      "EFCreateError",
                      EPERM,
                      true},
        SystemFailure{"DirectoryUnopened",
                      {.open = [](const char*, int, mode_t) { return Fails<EMFILE>(); }},
                      "EFCreateError",
                      EMFILE},
        SystemFailure{"TemporaryUnmade",
                      {.openat = [](int, const char*, int, mode_t) { return Fails<ENOSPC>(); }},
                      "EFCreateError",
                      ENOSPC},
        SystemFailure{
            "TemporaryUnnamed",
            {.linkat = [](int, const char*, int, const char*, int) { return Fails<EMLINK>(); }},
            "EFCreateError",
            EMLINK},
        // Also for root, whom the system lets write any file.
        SystemFailure{"WriteAccessRefused",
                      {.faccessat = [](int, const char*, int, int) { return Fails<EACCES>(); }},
                      "EFCreateError",
                      EACCES,
                      true}};
}

namespace {

// A directory may be searched and written but not read: it is opened for use alone.
int RefusesReadingDirectories(const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) != 0 && (flags & O_PATH) == 0) {
        return Fails<EACCES>();
    }
    return ::open(path, flags, mode);
}

// Failures of the calls only some saves make: those of a file written in place (it has a second
// name), and the sync of the whole file system where the directory cannot be read. Each raises
// the error an overwrite that met it would; a failure before the file is emptied leaves its old
// text, one after the text is written or renamed into place the new one, and none leaves a
// temporary file.
TEST_F(ReplaceFileContentTest, ACallOfTheInPlaceOrUnreadableDirectorySaveFailsAsAnOverwriteWould) {
    const struct {
        const char* name;
        bool inPlace;
        rtl::posix::SystemCalls calls;
        const char* kind;
        int code; // of a create error, whose message gives the system's text for it
        const char* left;
    } rows[] = {
        {"in place, not opened",
         true,
         {.open = [](const char*, int, mode_t) { return Fails<EACCES>(); }},
         "EFCreateError",
         EACCES,
         "old"},
        {"in place, not emptied",
         true,
         {.ftruncate = [](int, off_t) { return Fails<EIO>(); }},
         "EFCreateError",
         EIO,
         "old"},
        {"in place, not synced",
         true,
         {.fsync = [](int) { return Fails<EIO>(); }},
         "EWriteError",
         0,
         "new"},
        {"unreadable directory, its file system not synced",
         false,
         {.open = RefusesReadingDirectories, .syncfs = [](int) { return Fails<EIO>(); }},
         "EWriteError",
         0,
         "new"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryDirectory place;
        const std::string file = place.File("result.txt");
        const std::string second = place.File("second.txt");
        WriteFileText(file, "old");
        if (row.inPlace) {
            ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
        }
        try {
            const ScopedReplacement fake(rtl::posix::Calls(), row.calls);
            ReplaceText(file, "new");
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& error) {
            EXPECT_EQ(error.KindName(), row.kind);
            EXPECT_EQ(error.Message(), row.code == 0 ? "Stream write error"
                                                     : "Cannot create file \"" + file + "\". " +
                                                           std::strerror(row.code));
        }
        EXPECT_EQ(ReadFileText(file), row.left);
        EXPECT_EQ(place.EntryCount(), row.inPlace ? 2U : 1U);
    }
}

[[nodiscard]] bool IsUnderProc(const char* path) {
    return std::string_view(path).starts_with("/proc/");
}

int AccessWithoutProc(int directory, const char* path, int mode, int flags) {
    return IsUnderProc(path) ? Fails<ENOENT>() : ::faccessat(directory, path, mode, flags);
}

// Neither /proc nor a link from the descriptor alone, which older kernels refuse to a user
// without CAP_DAC_READ_SEARCH.
int LinkWithoutProcOrDescriptor(int fromDirectory, const char* from, int toDirectory,
                                const char* to, int flags) {
#ifdef AT_EMPTY_PATH
    if ((flags & AT_EMPTY_PATH) != 0) {
        return Fails<ENOENT>();
    }
#endif
    return IsUnderProc(from) ? Fails<ENOENT>()
                             : ::linkat(fromDirectory, from, toDirectory, to, flags);
}

// Where an unnamed temporary could not be named later, it is named from its making instead.
TEST_F(ReplaceFileContentTest, WithoutProcOrALinkFromTheDescriptorTheTemporaryIsNamedEarly) {
    WriteFileText(result, "old");
    const ScopedReplacement fake(rtl::posix::Calls(), {.linkat = LinkWithoutProcOrDescriptor,
                                                       .faccessat = AccessWithoutProc});
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// The text of lines numbered first to last, as a scan gives them.
std::string NumberedText(int first, int last) {
    std::string text;
    for (int counter = first; counter <= last; ++counter) {
        text += std::to_string(counter) + ": " + std::to_string(counter * 7) + "\r\n";
    }
    return text;
}

void FillNumbered(rtl::TStringList& lines, int last) {
    for (int counter = 1; counter <= last; ++counter) {
        lines.AddNumbered(static_cast<std::uint32_t>(counter), ": ",
                          static_cast<std::uint32_t>(counter * 7));
    }
    lines.Add("elapsed");
}

// Its pieces in a temporary file that has no name: the directory shows nothing new until the
// replacement is finished, and then exactly what the whole replacement gives.
TEST_F(ReplaceFileContentTest, ABegunReplacementShowsNothingUntilItIsFinished) {
    WriteFileText(result, "old");
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    rtl::TStringList lines;
    FillNumbered(lines, 3000);
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    begun->Append(NumberedText(1, 1000), 1000);
    begun->Append(NumberedText(1001, 2000), 1000);
    EXPECT_EQ(begun->LinesTaken(), 2000U);
    EXPECT_EQ(directory.EntryCount(), 1U);
    EXPECT_EQ(ReadFileText(result), "old");
    rtl::SaveLinesToFile(lines, result, begun.get());
    EXPECT_EQ(ReadFileText(result), NumberedText(1, 3000) + "elapsed\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// What changes at the name while the text is made is met as the whole replacement would meet
// it: a second name now makes it write in place, a new file is replaced with its own mode kept,
// a read-only one refuses.
TEST_F(ReplaceFileContentTest, ABegunReplacementMeetsWhatChangedMeanwhileAsAWholeOneWould) {
    struct Change {
        const char* name;
        void (*apply)(const std::string& result, const std::string& other);
        bool refused;        // for a user who is not root
        bool otherTakesText; // the other name shows the new text too
        mode_t mode;         // the result's mode afterwards
    };
    const Change changes[] = {
        {"a second name",
         [](const std::string& r, const std::string& o) {
             ASSERT_EQ(::link(r.c_str(), o.c_str()), 0);
         },
         false, true, 0644},
        {"a file put in its place",
         [](const std::string& r, const std::string& o) {
             WriteFileText(o, "put in place");
             ASSERT_EQ(::chmod(o.c_str(), 0604), 0);
             ASSERT_EQ(::rename(o.c_str(), r.c_str()), 0);
         },
         false, false, 0604},
        {"made read-only",
         [](const std::string& r, const std::string&) { ASSERT_EQ(::chmod(r.c_str(), 0444), 0); },
         ::geteuid() != 0, false, 0444},
    };
    const std::string text = NumberedText(1, 10) + "elapsed\r\n";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const TemporaryDirectory place;
        const std::string file = place.File("result.txt");
        const std::string other = place.File("other.txt");
        WriteFileText(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        rtl::TStringList lines;
        FillNumbered(lines, 10);
        const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(file);
        ASSERT_NE(begun, nullptr);
        begun->Append(NumberedText(1, 10), 10);
        change.apply(file, other);
        if (change.refused) {
            EXPECT_THROW(rtl::SaveLinesToFile(lines, file, begun.get()), rtl::EFCreateError);
            EXPECT_EQ(ReadFileText(file), "old");
            continue;
        }
        rtl::SaveLinesToFile(lines, file, begun.get());
        EXPECT_EQ(ReadFileText(file), text);
        EXPECT_EQ(ModeOf(file), change.mode);
        if (change.otherTakesText) {
            EXPECT_EQ(ReadFileText(other), text);
        }
    }
}

// The file moved and the link at the name pointed to it in its new place while the text is
// made: the text goes where the link leads at the save, and no file is made at the old place.
TEST_F(ReplaceFileContentTest, ABegunReplacementGoesWhereTheLinkLeadsAtTheEnd) {
    const std::string first = directory.File("a.txt");
    const std::string moved = directory.File("b.txt");
    WriteFileText(first, "old");
    ASSERT_EQ(::symlink("a.txt", result.c_str()), 0);
    rtl::TStringList lines;
    FillNumbered(lines, 10);
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    begun->Append(NumberedText(1, 10), 10);
    ASSERT_EQ(::rename(first.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::unlink(result.c_str()), 0);
    ASSERT_EQ(::symlink("b.txt", result.c_str()), 0);
    rtl::SaveLinesToFile(lines, result, begun.get());
    EXPECT_EQ(ReadFileText(moved), NumberedText(1, 10) + "elapsed\r\n");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(directory.EntryCount(), 2U);
}

// An attribute given to the old file while the text is made is carried over as one given
// before.
TEST_F(ReplaceFileContentTest, ABegunReplacementKeepsAnAttributeSetMeanwhile) {
    WriteFileText(result, "old");
    rtl::TStringList lines;
    FillNumbered(lines, 10);
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    begun->Append(NumberedText(1, 10), 10);
    if (::setxattr(result.c_str(), "user.origin", "run", 3, 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    rtl::SaveLinesToFile(lines, result, begun.get());
    std::array<char, 8> value{};
    ASSERT_EQ(::getxattr(result.c_str(), "user.origin", value.data(), value.size()), 3);
    EXPECT_EQ(std::string(value.data(), 3), "run");
    EXPECT_EQ(ReadFileText(result), NumberedText(1, 10) + "elapsed\r\n");
}

// The directory itself replaced while the text is made: the text goes where the path leads at
// the save, as the whole replacement would put it, and nothing lands in the directory moved away.
TEST_F(ReplaceFileContentTest, ABegunReplacementFollowsTheDirectoryThePathLeadsToAtTheEnd) {
    for (const bool oldFileMovedBack : {true, false}) {
        SCOPED_TRACE(oldFileMovedBack ? "a new directory, the old file moved into it"
                                      : "the directory moved away, no old file");
        const TemporaryDirectory place;
        const std::string before = place.File("d");
        const std::string away = place.File("e");
        const std::string file = before + "/result.txt";
        ASSERT_EQ(::mkdir(before.c_str(), 0755), 0);
        if (oldFileMovedBack) {
            WriteFileText(file, "old");
        }
        rtl::TStringList lines;
        FillNumbered(lines, 10);
        const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(file);
        ASSERT_NE(begun, nullptr);
        begun->Append(NumberedText(1, 10), 10);
        ASSERT_EQ(::rename(before.c_str(), away.c_str()), 0);
        if (oldFileMovedBack) {
            ASSERT_EQ(::mkdir(before.c_str(), 0755), 0);
            ASSERT_EQ(::rename((away + "/result.txt").c_str(), file.c_str()), 0);
            rtl::SaveLinesToFile(lines, file, begun.get());
            EXPECT_EQ(ReadFileText(file), NumberedText(1, 10) + "elapsed\r\n");
        } else {
            EXPECT_THROW(rtl::SaveLinesToFile(lines, file, begun.get()), rtl::EFCreateError);
        }
        EXPECT_EQ(EntryCount(away), 0U);
    }
}

// Where only an overwrite keeps what stands there, nothing is begun: the whole save decides.
TEST_F(ReplaceFileContentTest, NothingIsBegunWhereTheFileWouldBeWrittenInPlace) {
    WriteFileText(result, "old");
    ASSERT_EQ(::link(result.c_str(), directory.File("second.txt").c_str()), 0);
    EXPECT_EQ(rtl::BeginReplacement(result), nullptr);
    EXPECT_EQ(rtl::BeginReplacement(directory.File("missing/result.txt")), nullptr);
}

// A piece the disk refuses ends the taking and gives the room back at once, so that the whole
// replacement after the scan can still succeed once the cause has gone.
TEST_F(ReplaceFileContentTest, ARefusedPieceDropsTheBegunReplacement) {
    WriteFileText(result, "old");
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    {
        const ScopedReplacement full(rtl::posix::Calls(),
                                     {.write = [](int, const void*, size_t) -> ssize_t {
                                         errno = ENOSPC;
                                         return -1;
                                     }});
        begun->Append(NumberedText(1, 10), 10);
    }
    EXPECT_FALSE(begun->IsTaking());
    rtl::TStringList lines;
    FillNumbered(lines, 10);
    rtl::SaveLinesToFile(lines, result, begun.get());
    EXPECT_EQ(ReadFileText(result), NumberedText(1, 10) + "elapsed\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// Files open in this process that nothing names any more, in directory: the blocks an unnamed
// temporary keeps from the disk.
std::size_t UnnamedFilesOpenIn(const std::filesystem::path& directory) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable);
        if (!unreadable && target.starts_with(directory.string() + "/") &&
            target.ends_with(" (deleted)")) {
            ++count;
        }
    }
    return count;
}

// Abandoned, as when memory runs short during the scan, the temporary gives its room back at
// once: the whole save that follows may need it.
TEST_F(ReplaceFileContentTest, AnAbandonedReplacementGivesItsRoomBackAtOnce) {
    WriteFileText(result, "old");
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    begun->Append(NumberedText(1, 1000), 1000);
    ASSERT_EQ(UnnamedFilesOpenIn(directory.Path()), 1U);
    begun->Abandon();
    EXPECT_FALSE(begun->IsTaking());
    EXPECT_EQ(UnnamedFilesOpenIn(directory.Path()), 0U);
    rtl::TStringList lines;
    FillNumbered(lines, 1000);
    rtl::SaveLinesToFile(lines, result, begun.get());
    EXPECT_EQ(ReadFileText(result), NumberedText(1, 1000) + "elapsed\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

std::atomic<bool> insideWrite = false;
std::atomic<bool> abandonReturned = false;
std::atomic<bool> abandonReturnedDuringWrite = false;

// A write that waits a while for Abandon() to return, and tells whether it did meanwhile.
ssize_t WriteThatWaitsForAbandon(int fd, const void* bytes, size_t count) {
    insideWrite = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!abandonReturned && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    abandonReturnedDuringWrite = abandonReturned.load();
    return ::write(fd, bytes, count);
}

// The scan's calling thread may abandon the text while a worker writes a piece of it: the
// temporary is dropped only once that write is over, never under it.
TEST_F(ReplaceFileContentTest, AbandonFromAnotherThreadWaitsForThePieceBeingWritten) {
    const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(result);
    ASSERT_NE(begun, nullptr);
    insideWrite = abandonReturned = abandonReturnedDuringWrite = false;
    const ScopedReplacement fake(rtl::posix::Calls(), {.write = WriteThatWaitsForAbandon});
    std::thread worker([&] { begun->Append(NumberedText(1, 10), 10); });
    while (!insideWrite) {
        std::this_thread::yield();
    }
    begun->Abandon();
    abandonReturned = true;
    worker.join();
    EXPECT_FALSE(abandonReturnedDuringWrite);
    EXPECT_FALSE(begun->IsTaking());
    EXPECT_EQ(UnnamedFilesOpenIn(directory.Path()), 0U);
}

} // namespace
